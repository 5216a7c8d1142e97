// The target size and pixel mapping of every transform.
#include <gtest/gtest.h>

#include <string>

#include "editing/transform.h"
#include "editing_test_support.h"

namespace telvarin::editing {
namespace {

using testing::Bytes;

struct SizeCase {
    const char* name;
    TransformKind kind;
    std::uint32_t w, h, shrinkTo;
    PictureSize target;
};

TEST(TargetSize, EveryKindAndTheShrinksRounding)
{
    const SizeCase cases[] = {
        {"quarter turns swap the sides", TransformKind::RotateLeft, 4000, 3000, 640, {3000, 4000}},
        {"", TransformKind::RotateRight, 1, 2, 640, {2, 1}},
        {"half turn and mirrors keep them", TransformKind::Rotate180, 4000, 3000, 640, {4000, 3000}},
        {"", TransformKind::FlipHorizontal, 7, 3, 640, {7, 3}},
        {"", TransformKind::FlipVertical, 7, 3, 640, {7, 3}},
        {"landscape: q 13333, 480.01 truncated", TransformKind::Shrink, 4000, 3000, 640, {640, 480}},
        {"portrait: q 7500", TransformKind::Shrink, 3000, 4000, 640, {480, 640}},
        {"square", TransformKind::Shrink, 1000, 1000, 640, {640, 640}},
        {"q 14286: 447.99 truncated", TransformKind::Shrink, 1000, 700, 640, {640, 447}},
        {"q 10062.5 ties to 10062, not 10063 (635)", TransformKind::Shrink, 644, 640, 640, {640, 636}},
        {"q 1562.5 ties to 1562, not 1563 (100)", TransformKind::Shrink, 105, 672, 640, {99, 640}},
        {"a sliver keeps one column", TransformKind::Shrink, 1, 4000, 640, {1, 640}},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(TargetSize(c.kind, c.w, c.h, c.shrinkTo), c.target) << c.name << " " << c.w << "x" << c.h;
}

// A picture whose pixels are letters, R = the letter, G = B = 0.
RgbImage Letters(std::uint32_t w, const std::string& rows)
{
    const auto h = static_cast<std::uint32_t>(rows.size() / w);
    RgbImage img(w, h);
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        std::uint8_t* p = img.row(i / w) + 3 * (i % w);
        p[0] = static_cast<std::uint8_t>(rows[i]);
        p[1] = p[2] = static_cast<std::uint8_t>(i);  // every byte of a pixel travels with it
    }
    return img;
}

std::string LettersOf(const RgbImage& img)
{
    std::string out;
    for (std::uint32_t y = 0; y < img.height(); ++y) {
        if (y) out += '|';
        for (std::uint32_t x = 0; x < img.width(); ++x) out += static_cast<char>(img.row(y)[3 * x]);
    }
    return out;
}

struct MapCase {
    const char* name;
    TransformKind kind;
    std::uint32_t w;
    const char* source;  // rows run together
    std::uint32_t shrinkTo;
    const char* target;  // rows separated by |
};

TEST(Transform, PixelMapping)
{
    const MapCase cases[] = {
        {"clockwise: A left of B ends on top", TransformKind::RotateRight, 2, "AB", 640, "A|B"},
        {"counter-clockwise: B ends on top", TransformKind::RotateLeft, 2, "AB", 640, "B|A"},
        {"clockwise 3x2", TransformKind::RotateRight, 3, "abcdef", 640, "da|eb|fc"},
        {"counter-clockwise 3x2", TransformKind::RotateLeft, 3, "abcdef", 640, "cf|be|ad"},
        {"half turn", TransformKind::Rotate180, 3, "abcdef", 640, "fed|cba"},
        {"mirror left-right", TransformKind::FlipHorizontal, 3, "abcdef", 640, "cba|fed"},
        {"mirror top-bottom", TransformKind::FlipVertical, 3, "abcdef", 640, "def|abc"},
        // 10 x 5 to 4 x 2: columns 1, 3, 6, 8 and rows 1, 3 are kept, the
        // others dropped whole.
        {"shrink drops whole rows and columns", TransformKind::Shrink, 10,
         "0123456789abcdefghijABCDEFGHIJklmnopqrstKLMNOPQRST", 4, "bdgi|lnqs"},
    };
    for (const MapCase& c : cases) {
        const RgbImage source = Letters(c.w, c.source);
        const RgbImage target = Transform(source.view(), c.kind, c.shrinkTo);
        EXPECT_EQ(LettersOf(target), c.target) << c.name;
    }
}

// Sides that are not multiples of the strip or of the four-row groups:
// every pixel lands where the mapping says, row by row into packed rows and
// in strips into rows with room after them (the faster way), alike.
TEST(Transform, QuarterTurnsOfOddSizesInStripsAndWhole)
{
    const std::uint32_t w = 131, h = 70;
    RgbImage source(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = source.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x ^ y);
        }
    for (const TransformKind kind : {TransformKind::RotateRight, TransformKind::RotateLeft}) {
        const bool right = kind == TransformKind::RotateRight;
        const RgbImage whole = Transform(source.view(), kind, 0);
        int wrong = 0;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t* s = source.row(y) + 3 * x;
                const std::uint8_t* t = right ? whole.row(x) + 3 * (h - 1 - y) : whole.row(w - 1 - x) + 3 * y;
                wrong += !std::equal(s, s + 3, t);
            }
        EXPECT_EQ(wrong, 0) << (right ? "clockwise" : "counter-clockwise");

        const TransformRows rows(source.view(), kind, 0);
        const std::size_t stride = whole.stride() + kTurnSlack;
        std::vector<std::uint8_t> strips(stride * w + kTurnSlack);
        for (std::uint32_t first = 0; first < w; first += 16)
            rows.Fill(first, std::min<std::uint32_t>(16, w - first), strips.data() + first * stride, stride);
        for (std::uint32_t r = 0; r < w; ++r)
            EXPECT_TRUE(std::equal(whole.row(r), whole.row(r) + whole.stride(), strips.data() + r * stride))
                << (right ? "clockwise" : "counter-clockwise") << ", row " << r;
    }
}

} // namespace
} // namespace telvarin::editing
