// The shared decode path: the reduction chosen for a target, the orientation
// step on every pixel format, the colour step's call, encrypted bytes under
// another extension, and cancellation.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/decode.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;
using testing::ReadBytes;

struct ReductionCase {
    const char* name;
    PictureSize shown, target;
    int expected;
};

TEST(PictureDecode, ReductionCoversTheTargetOnBothSides)
{
    const ReductionCase cases[] = {
        {"no target decodes at full size", {6000, 4000}, {0, 0}, 1},
        {"a small window takes an eighth", {6000, 4000}, {700, 466}, 8},
        {"one pixel more than an eighth takes a quarter", {6000, 4000}, {751, 400}, 4},
        {"the narrow side decides", {6000, 4000}, {600, 501}, 4},
        {"odd sides round up", {33, 17}, {5, 3}, 8},
        {"the whole picture needs full size", {800, 600}, {800, 600}, 1},
    };
    for (const ReductionCase& c : cases) EXPECT_EQ(ReductionCovering(c.shown, c.target), c.expected) << c.name;
}

// A 3 x 2 picture whose pixels are the letters a..f, in one format.
Bitmap Letters(PixelFormat format)
{
    AllocationBudget budget(DefaultLimits(), "test");
    Bitmap b;
    b.Allocate(3, 2, format, budget);
    const size_t bpp = BytesPerPixel(format);
    const char* letters = "abcdef";
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) std::memset(b.row(y) + x * bpp, letters[y * 3 + x], bpp);
    if (format == PixelFormat::Indexed8) b.palette().resize(256);
    return b;
}

std::string Rows(const Bitmap& b)
{
    const size_t bpp = BytesPerPixel(b.format());
    std::string s;
    for (uint32_t y = 0; y < b.height(); ++y) {
        if (y) s += '/';
        for (uint32_t x = 0; x < b.width(); ++x) s += char(b.row(y)[x * bpp]);
    }
    return s;
}

TEST(PictureDecode, EachOrientationShowsThePictureUpright)
{
    // Stored "abc/def"; each line is what a viewer must show for the tag.
    const std::pair<Orientation, const char*> cases[] = {
        {Orientation::TopLeft, "abc/def"},     {Orientation::TopRight, "cba/fed"},
        {Orientation::BottomRight, "fed/cba"}, {Orientation::BottomLeft, "def/abc"},
        {Orientation::LeftTop, "ad/be/cf"},    {Orientation::RightTop, "da/eb/fc"},
        {Orientation::RightBottom, "fc/eb/da"}, {Orientation::LeftBottom, "cf/be/ad"},
    };
    for (PixelFormat format : {PixelFormat::Indexed8, PixelFormat::Rgb24, PixelFormat::Rgba32})
        for (const auto& [orientation, expected] : cases) {
            AllocationBudget budget(DefaultLimits(), "test");
            const Bitmap shown = Orient(Letters(format), orientation, budget);
            EXPECT_EQ(Rows(shown), expected) << "tag " << int(orientation) << ", " << BytesPerPixel(format) << " bytes";
            EXPECT_EQ(shown.format(), format);
            EXPECT_EQ(shown.palette().size(), format == PixelFormat::Indexed8 ? 256u : 0u);
        }
}

TEST(PictureDecode, AnOutOfRangeTagCountsAsUpright)
{
    for (uint32_t value : {0u, 9u, 65535u}) EXPECT_EQ(OrientationFromTag(value), Orientation::TopLeft) << value;
    EXPECT_EQ(OrientationFromTag(6), Orientation::RightTop);
}

TEST(PictureDecode, ATargetDecodesAtTheReductionThatCoversIt)
{
    DecodeRequest request;
    PictureSize asked;
    request.target = [&](PictureSize shown) {
        asked = shown;
        return PictureSize{10, 5};
    };
    const DecodedPicture picture = DecodePicture({Fixture("jpeg-rgb-33x17.jpg"), "", nullptr}, request);
    EXPECT_EQ(asked, (PictureSize{33, 17}));
    EXPECT_EQ(picture.scale, 2); // a quarter (9 x 5) would be one pixel too narrow
    EXPECT_EQ(picture.shown, (PictureSize{33, 17}));
    const testing::RgbImage ref = testing::ReadPnm(Fixture("jpeg-rgb-33x17.scale2.ppm"));
    ASSERT_EQ(picture.bitmap.width(), ref.width);
    ASSERT_EQ(picture.bitmap.height(), ref.height);
    EXPECT_EQ(std::memcmp(picture.bitmap.pixels().data(), ref.rgb.data(), ref.rgb.size()), 0);
    EXPECT_EQ(picture.format, "JPEG");
    ASSERT_TRUE(picture.bytes);
    EXPECT_EQ(*picture.bytes, ReadBytes(Fixture("jpeg-rgb-33x17.jpg")));
}

TEST(PictureDecode, BytesInMemoryAreReadAsTheGivenExtension)
{
    // What the viewer does with "picture.png_": the plain bytes, and the format
    // from the name under the underscore.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadBytes(Fixture("jpeg-rgb-33x17.jpg")));
    const DecodedPicture picture = DecodePicture({"/nonexistent/picture.png_", "jpg", bytes});
    EXPECT_EQ(picture.shown, (PictureSize{33, 17}));
    EXPECT_EQ(picture.bytes, bytes); // shared, not copied
}

TEST(PictureDecode, AnUnknownExtensionIsNamedInTheError)
{
    try {
        DecodePicture({Fixture("jpeg-rgb-33x17.jpg"), "xyz", nullptr});
        FAIL() << "decoded an unknown extension";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
    }
}

TEST(PictureDecode, ACancelledDecodeEndsWithoutAPicture)
{
    DecodeRequest request;
    int polls = 0;
    request.cancelled = [&] { return ++polls > 2; };
    EXPECT_THROW(DecodePicture({Fixture("jpeg-progressive-33x17.jpg"), "", nullptr}, request), EDecodeCancelled);
    EXPECT_GT(polls, 2);
}

// Records what the decode hands to the colour step.
class RecordingColourStage final : public ColourStage {
public:
    mutable int calls = 0;
    mutable PictureSize size;
    bool Convert(Bitmap& bitmap, const ColourDescription& from) const override
    {
        ++calls;
        size = {bitmap.width(), bitmap.height()};
        return !from.IsSrgb();
    }
};

TEST(PictureDecode, TheColourStepSeesTheReducedPixelsOnce)
{
    RecordingColourStage stage;
    DecodeRequest request;
    request.colour = &stage;
    request.target = [](PictureSize) { return PictureSize{4, 2}; };
    const DecodedPicture picture = DecodePicture({Fixture("jpeg-rgb-33x17.jpg"), "", nullptr}, request);
    EXPECT_EQ(stage.calls, 1);
    EXPECT_EQ(stage.size, (PictureSize{5, 3})); // the eighth-scale decode
    EXPECT_FALSE(picture.colourConverted);       // an untagged picture counts as sRGB
}

} // namespace
} // namespace telvarin::formats
