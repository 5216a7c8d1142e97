// Turns and mirrors of a JPEG shown upright by its EXIF Orientation tag
// ("Orientar según EXIF" on): the tag's turn and the user's made as one
// transform, the saved tag 1 and the EXIF pixel size the new one. Checked
// against jpegtran (the tag's turn, then the user's) and exiftool; with the
// setting off, the stored pixels are turned and the tag carried unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "editing/jpeg_edit.h"
#include "editing/save_picture.h"
#include "editing_test_support.h"
#include "formats/orientation.h"

namespace telvarin::editing {
namespace {

using namespace testing;
using formats::Orientation;

bool SamePixels(const RgbImage& a, const RgbImage& b)
{
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (std::uint32_t y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), a.stride()) != 0) return false;
    return true;
}

// What a tool prints; nullopt when it is not installed.
std::optional<std::string> ToolOutput(const char* tool, const std::string& command)
{
    if (!RunTool(tool, "true")) return std::nullopt;
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

// Orientation, ExifImageWidth and ExifImageHeight as exiftool reads them,
// one a line.
std::optional<std::string> ExifOrientationAndSize(const std::string& path)
{
    return ToolOutput("exiftool", "exiftool -s -s -s -n -Orientation -ExifImageWidth -ExifImageHeight '" + path + "'");
}

// A JPEG of the quadrants whose EXIF (written by exiftool) says `tag` and the
// stored size.
std::optional<Bytes> TaggedJpeg(const Scratch& s, const std::string& name, std::uint32_t w, std::uint32_t h, int tag)
{
    WriteFile(s.path(name), EncodeJpeg(Quadrants(w, h).view()));
    const auto rc = RunTool("exiftool", "exiftool -q -overwrite_original -n -Orientation=" + std::to_string(tag) +
                                            " -ExifImageWidth=" + std::to_string(w) +
                                            " -ExifImageHeight=" + std::to_string(h) + " '" + s.path(name) + "'");
    if (!rc || *rc != 0) return std::nullopt;
    return ReadFile(s.path(name));
}

RgbImage Pattern(std::uint32_t w, std::uint32_t h)
{
    RgbImage img(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + 3 * x;
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x * 16 + y);
        }
    return img;
}

RgbImage Oriented(const RgbImage& source, Orientation o)
{
    formats::AllocationBudget budget(formats::DefaultLimits(), "test");
    formats::Bitmap b;
    b.Allocate(source.width(), source.height(), formats::PixelFormat::Rgb24, budget);
    for (std::uint32_t y = 0; y < source.height(); ++y) std::memcpy(b.row(y), source.row(y), source.stride());
    b = formats::Orient(std::move(b), o, budget);
    RgbImage out(b.width(), b.height());
    for (std::uint32_t y = 0; y < out.height(); ++y) std::memcpy(out.row(y), b.row(y), out.stride());
    return out;
}

// Every tag with every turn and mirror: one orientation of the stored pixels
// gives what the tag's turn followed by the user's gives.
TEST(OrientedEdit, CombinedIsTheTagsTurnThenTheUsers)
{
    const RgbImage stored = Pattern(5, 3);
    for (int tag = 1; tag <= 8; ++tag)
        for (TransformKind kind : {TransformKind::RotateLeft, TransformKind::RotateRight, TransformKind::Rotate180,
                                   TransformKind::FlipHorizontal, TransformKind::FlipVertical}) {
            const RgbImage shown = Oriented(stored, Orientation(tag));
            const RgbImage expected = Transform(shown.view(), kind, 640);
            EXPECT_TRUE(SamePixels(Oriented(stored, Combined(Orientation(tag), kind)), expected))
                << "tag " << tag << ", kind " << int(kind);
        }
}

TEST(OrientedEdit, ATurnOfAnOrientation6JpegIsJpegtransTurnAfterTheTagsOwn)
{
    Scratch s;
    const auto source = TaggedJpeg(s, "phone.jpg", 64, 48, 6);
    if (!source) GTEST_SKIP() << "exiftool not installed";
    const auto rc1 = RunTool("jpegtran", "jpegtran -copy none -rotate 90 -outfile " + s.path("tag.jpg") + " " +
                                             s.path("phone.jpg"));
    if (!rc1) GTEST_SKIP() << "jpegtran not installed";
    ASSERT_EQ(*rc1, 0);
    ASSERT_EQ(*RunTool("jpegtran", "jpegtran -rotate 90 -outfile " + s.path("both.jpg") + " " + s.path("tag.jpg")), 0);

    // Setting on: the picture as shown (48 x 64) turned clockwise.
    ASSERT_EQ(JpegOrientation(*source), Orientation::RightTop);
    const EditedJpeg on = TransformJpeg(*source, TransformKind::RotateRight, 640, Lossless::WhereBlocksAllow,
                                        JpegOrientation(*source));
    EXPECT_TRUE(on.lossless);
    EXPECT_TRUE(on.upright);
    EXPECT_EQ(on.size, (PictureSize{64, 48}));
    ASSERT_EQ(SaveJpegOver(s.path("phone.jpg"), on.bytes, {}, on.size).outcome, SaveOutcome::Saved);
    EXPECT_TRUE(SamePixels(DecodeFullSize(ReadFile(s.path("phone.jpg"))), DecodeFullSize(ReadFile(s.path("both.jpg")))));
    EXPECT_EQ(ExifOrientationAndSize(s.path("phone.jpg")), "1\n64\n48\n") << "upright, the size as now stored";

    // Setting off: the stored pixels turned, the tag carried as it was.
    WriteFile(s.path("phone.jpg"), *source);
    const EditedJpeg off = TransformJpeg(*source, TransformKind::RotateRight, 640);
    EXPECT_FALSE(off.upright);
    ASSERT_EQ(SaveJpegOver(s.path("phone.jpg"), off.bytes).outcome, SaveOutcome::Saved);
    EXPECT_TRUE(SamePixels(DecodeFullSize(ReadFile(s.path("phone.jpg"))), DecodeFullSize(ReadFile(s.path("tag.jpg")))));
    EXPECT_EQ(ExifOrientationAndSize(s.path("phone.jpg")), "6\n64\n48\n") << "today's behaviour";
}

TEST(OrientedEdit, WhereTheBlocksForbidItThePictureIsReencodedUpright)
{
    // 66 x 50: no side of whole blocks. Only a transpose (tag 8, then the
    // mirror) moves no partial block off its edge and stays lossless.
    const RgbImage pixels = Quadrants(66, 50);
    const Bytes source = EncodeJpeg(pixels.view());
    for (const auto& [tag, lossless] : {std::pair{2, false}, std::pair{5, false}, std::pair{8, true}}) {
        const Orientation o = Orientation(tag);
        const EditedJpeg edited = TransformJpeg(source, TransformKind::FlipVertical, 640, Lossless::WhereBlocksAllow, o);
        EXPECT_EQ(edited.lossless, lossless) << tag;
        EXPECT_TRUE(edited.upright) << tag;
        // What the user saw, mirrored top to bottom.
        const RgbImage shown = DecodeFullSize(source, o);
        const RgbImage expected = Transform(shown.view(), TransformKind::FlipVertical, 640);
        const RgbImage after = DecodeFullSize(edited.bytes);
        ASSERT_EQ(after.width(), expected.width()) << tag;
        ASSERT_EQ(after.height(), expected.height()) << tag;
        long difference = 0;
        for (std::uint32_t y = 0; y < after.height(); ++y)
            for (std::uint32_t x = 0; x < after.stride(); ++x) difference += std::abs(after.row(y)[x] - expected.row(y)[x]);
        EXPECT_LT(difference / long(after.height() * after.stride()), 4) << "tag " << tag << ": mean difference";
    }
}

} // namespace
} // namespace telvarin::editing
