#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/jpeg.h"
#include "formats/registry.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;
using testing::ReadBytes;
using testing::ReadPnm;

void ExpectSamePixels(const Bitmap& bmp, const testing::RgbImage& ref, const std::string& what)
{
    ASSERT_EQ(bmp.width(), ref.width) << what;
    ASSERT_EQ(bmp.height(), ref.height) << what;
    EXPECT_EQ(bmp.ToRgb24(), ref.rgb) << what;
}

struct JpegCase {
    const char* name;
    const char* file;
    int scale;
    const char* reference; // djpeg's output for the same scale
};

void PrintTo(const JpegCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegDecode : public ::testing::TestWithParam<JpegCase> {};

// Pixel-exact against libjpeg-turbo's own tool at every scale.
TEST_P(JpegDecode, MatchesDjpeg)
{
    const JpegCase& c = GetParam();
    TJPEGGraphic jpeg;
    jpeg.SetScale(c.scale);
    jpeg.LoadFromFile(Fixture(c.file));
    ExpectSamePixels(jpeg.bitmap(), ReadPnm(Fixture(c.reference)), c.name);
    // The natural size stays in the properties whatever the scale.
    EXPECT_EQ(jpeg.ImageProperties().width, 33u);
    EXPECT_EQ(jpeg.ImageProperties().height, 17u);
}

INSTANTIATE_TEST_SUITE_P(
    FormatsJpeg, JpegDecode,
    ::testing::Values(JpegCase{"full", "jpeg-rgb-33x17.jpg", 1, "jpeg-rgb-33x17.scale1.ppm"},
                      JpegCase{"half", "jpeg-rgb-33x17.jpg", 2, "jpeg-rgb-33x17.scale2.ppm"},
                      JpegCase{"quarter", "jpeg-rgb-33x17.jpg", 4, "jpeg-rgb-33x17.scale4.ppm"},
                      JpegCase{"eighth", "jpeg-rgb-33x17.jpg", 8, "jpeg-rgb-33x17.scale8.ppm"},
                      JpegCase{"progressive", "jpeg-progressive-33x17.jpg", 1, "jpeg-progressive-33x17.ppm"},
                      JpegCase{"truncated_keeps_what_is_there", "jpeg-truncated-33x17.jpg", 1,
                               "jpeg-truncated-33x17.ppm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatsJpeg, GreyDecodesAsRgbOfTheSameLevels)
{
    TJPEGGraphic jpeg;
    jpeg.LoadFromFile(Fixture("jpeg-grey-20x12.jpg"));
    ExpectSamePixels(jpeg.bitmap(), ReadPnm(Fixture("jpeg-grey-20x12.pgm")), "grey");
    EXPECT_EQ(jpeg.ImageProperties().colorScheme, ColorScheme::Grey);
}

TEST(FormatsJpeg, AdobeCmykBecomesRgb)
{
    TJPEGGraphic jpeg;
    jpeg.LoadFromFile(Fixture("jpeg-cmyk-red-16x8.jpg"));
    ASSERT_EQ(jpeg.Width(), 16u);
    EXPECT_EQ(jpeg.ImageProperties().colorScheme, ColorScheme::CMYK);
    const auto px = jpeg.bitmap().PixelRgba(5, 3);
    EXPECT_GE(px[0], 250);
    EXPECT_LE(px[1], 5);
    EXPECT_LE(px[2], 5);
}

// The picture keeps the bytes it was decoded from, for the EXIF overlay and saving.
TEST(FormatsJpeg, KeepsTheCompressedBytesOfMemoryAndFiles)
{
    const auto bytes = ReadBytes(Fixture("jpeg-rgb-33x17.jpg"));
    TJPEGGraphic fromMemory;
    fromMemory.LoadFromMemory(bytes);
    EXPECT_EQ(fromMemory.CompressedData(), bytes);
    auto fromFile = LoadPicture(Fixture("jpeg-rgb-33x17.jpg"));
    auto* jpeg = dynamic_cast<TJPEGGraphic*>(fromFile.get());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->CompressedData(), bytes);
    EXPECT_EQ(jpeg->bitmap().pixels(), fromMemory.bitmap().pixels());
}

TEST(FormatsJpeg, NaturalSizeWithoutDecoding)
{
    const auto size = JpegNaturalSize(ReadBytes(Fixture("jpeg-rgb-33x17.jpg")));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 33u);
    EXPECT_EQ(size->height, 17u);
    EXPECT_FALSE(JpegNaturalSize(ReadBytes(Fixture("png-data-named.jpg"))).has_value());
}

TEST(FormatsJpeg, PngDataInAJpgNameFailsInTheJpegReader)
{
    try {
        LoadPicture(Fixture("png-data-named.jpg"));
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Cannot load image. Invalid or unexpected JPEG image format.");
    }
}

TEST(FormatsJpeg, OverTheLimitsFailsBeforeDecoding)
{
    TJPEGGraphic jpeg;
    Limits small;
    small.maxPixels = 100; // the fixture has 561
    jpeg.SetLimits(small);
    EXPECT_THROW(jpeg.LoadFromFile(Fixture("jpeg-rgb-33x17.jpg")), EPictureTooLarge);
    EXPECT_TRUE(jpeg.Empty());
}

TEST(FormatsJpeg, ProgressRunsFromPreparingToTheEnd)
{
    std::vector<ProgressEvent> events;
    LoadOptions options;
    options.progress = [&](const ProgressEvent& e) { events.push_back(e); };
    LoadPicture(Fixture("jpeg-upper-ext.JPG"), options);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().stage, ProgressStage::Starting);
    EXPECT_EQ(events.front().text, "Preparing...");
    EXPECT_EQ(events.front().rect, (Rect{0, 0, 33, 17}));
    testing::ExpectTransfersThenEnd(events);
}

} // namespace
} // namespace telvarin::formats
