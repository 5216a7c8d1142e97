// The lossless rule: rotations and flips on the compressed data where the
// blocks allow it, with jpegtran's pixels; a re-encoded picture otherwise.
#include <gtest/gtest.h>

#include <cstring>

#include "editing/jpeg_edit.h"
#include "editing_test_support.h"
#include "formats/jpeg.h"

namespace telvarin::editing {
namespace {

using namespace testing;

bool SamePixels(const RgbImage& a, const RgbImage& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (std::uint32_t y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), a.stride()) != 0) return false;
    return true;
}

struct JpegtranCase {
    TransformKind kind;
    const char* args;
};

// A 4:2:0 picture of whole 16 x 16 blocks: every turn and mirror is lossless
// and gives exactly the pixels jpegtran gives.
TEST(LosslessTransform, SamePixelsAsJpegtranOnAlignedPicture)
{
    Scratch s;
    const Bytes source = EncodeJpeg(Quadrants(64, 48).view());
    WriteFile(s.path("in.jpg"), source);
    const JpegtranCase cases[] = {
        {TransformKind::RotateRight, "-rotate 90"},   {TransformKind::RotateLeft, "-rotate 270"},
        {TransformKind::Rotate180, "-rotate 180"},    {TransformKind::FlipHorizontal, "-flip horizontal"},
        {TransformKind::FlipVertical, "-flip vertical"},
    };
    for (const JpegtranCase& c : cases) {
        const std::optional<int> rc =
            RunTool("jpegtran", std::string("jpegtran ") + c.args + " -outfile " + s.path("out.jpg") + " " + s.path("in.jpg"));
        if (!rc) GTEST_SKIP() << "jpegtran not installed";
        ASSERT_EQ(*rc, 0) << c.args;
        const EditedJpeg ours = TransformJpeg(source, c.kind, 640);
        EXPECT_TRUE(ours.lossless) << c.args;
        EXPECT_TRUE(SamePixels(DecodeFullSize(ours.bytes), DecodeFullSize(ReadFile(s.path("out.jpg"))))) << c.args;
    }
}

struct RuleCase {
    const char* name;
    std::uint32_t w, h;
    TransformKind kind;
    bool lossless;
};

// The mean colour of a quarter of the picture (0 top left, 1 top right, 2
// bottom left, 3 bottom right): where each source quadrant went.
std::array<int, 2> QuadrantColour(const RgbImage& img, int quarter)
{
    const std::uint32_t x0 = quarter % 2 ? img.width() / 2 : 0, y0 = quarter / 2 ? img.height() / 2 : 0;
    long r = 0, g = 0, n = 0;
    for (std::uint32_t y = y0 + 2; y < y0 + img.height() / 2 - 2; ++y)
        for (std::uint32_t x = x0 + 2; x < x0 + img.width() / 2 - 2; ++x, ++n) {
            r += img.row(y)[3 * x];
            g += img.row(y)[3 * x + 1];
        }
    return {static_cast<int>((r / n + 50) / 100), static_cast<int>((g / n + 50) / 100)};  // 0 dark, 2 bright
}

TEST(TransformJpeg, LosslessOnlyWhereTheBlocksAllow)
{
    const RuleCase cases[] = {
        {"clockwise needs whole block rows: 48 high", 33, 48, TransformKind::RotateRight, true},
        {"counter-clockwise needs whole block columns: 33 wide", 33, 48, TransformKind::RotateLeft, false},
        {"left-right mirror of 33 columns", 33, 48, TransformKind::FlipHorizontal, false},
        {"top-bottom mirror of 48 rows", 33, 48, TransformKind::FlipVertical, true},
        {"half turn needs both", 33, 48, TransformKind::Rotate180, false},
        {"clockwise of 47 rows", 32, 47, TransformKind::RotateRight, false},
        {"the shrink is never lossless", 1280, 64, TransformKind::Shrink, false},
    };
    // Where the quadrants go: top left, top right, bottom left, bottom right
    // of the source, as quarters of the target.
    const auto expected = [](TransformKind k) -> std::array<int, 4> {
        switch (k) {
        case TransformKind::RotateRight: return {1, 3, 0, 2};
        case TransformKind::RotateLeft: return {2, 0, 3, 1};
        case TransformKind::Rotate180: return {3, 2, 1, 0};
        case TransformKind::FlipHorizontal: return {1, 0, 3, 2};
        case TransformKind::FlipVertical: return {2, 3, 0, 1};
        case TransformKind::Shrink: break;
        }
        return {0, 1, 2, 3};
    };
    for (const RuleCase& c : cases) {
        const RgbImage pixels = Quadrants(c.w, c.h);
        const Bytes source = EncodeJpeg(pixels.view());
        const EditedJpeg edited = TransformJpeg(source, c.kind, 640);
        EXPECT_EQ(edited.lossless, c.lossless) << c.name;
        const PictureSize size = TargetSize(c.kind, c.w, c.h, 640);
        EXPECT_EQ(edited.size, size) << c.name;
        const RgbImage before = DecodeFullSize(source), after = DecodeFullSize(edited.bytes);
        ASSERT_EQ(after.width(), size.width) << c.name;
        ASSERT_EQ(after.height(), size.height) << c.name;
        const std::array<int, 4> to = expected(c.kind);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(QuadrantColour(after, to[q]), QuadrantColour(before, q)) << c.name << " quarter " << q;
    }
}

TEST(TransformJpeg, DamagedDataIsAnError)
{
    Bytes bytes = EncodeJpeg(Quadrants(64, 48).view());
    bytes.resize(20);
    EXPECT_THROW(TransformJpeg(bytes, TransformKind::Shrink, 8), JpegEditError);
    EXPECT_THROW(TransformJpeg(Bytes{'G', 'I', 'F'}, TransformKind::RotateRight, 640), JpegEditError);
}

} // namespace
} // namespace telvarin::editing
