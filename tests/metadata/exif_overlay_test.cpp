// The overlay's text and the information window's values: the rules on
// listings, and what they give for files written by exiftool.
#include <gtest/gtest.h>

#include <string>

#include "exif_builder.h"
#include "metadata/exif_overlay.h"

namespace telvarin::metadata {
namespace {

using namespace telvarin::metadata::testing;

struct ExposureCase {
    const char* text;
    const char* shown;
};

TEST(SimplifyExposure, ReducesByTensAndKeepsWhatDoesNotParse)
{
    const ExposureCase cases[] = {
        {"10/600 sec", "1/60 sec"},  {"10/10 sec", "1 sec"},      {"300/10 sec", "30 sec"},
        {"13/10 sec", "13/10 sec"},  {"0/1 sec", "0 sec"},        {"1/60 sec", "1/60 sec"},
        {"100/1000 sec", "1/10 sec"}, {"30/1 sec", "30 sec"},     {"1.3 sec", "1.3 sec"},
        {"1/60", "1/60"},            {"a/60 sec", "a/60 sec"},    {"1 1/2 sec", "1 1/2 sec"},
        {"", ""},
    };
    for (const ExposureCase& c : cases) EXPECT_EQ(SimplifyExposure(c.text), c.shown) << c.text;
}

TEST(ListingValue, FirstLineWhoseKeyMatchesIgnoringCase)
{
    const std::string listing = "\r\nMake = Canon\r\nFlash Energy = 5\r\nflash = Off \r\nFlash = On\r\nModel =  X \t";
    EXPECT_EQ(ListingValue(listing, "Flash "), "Off") << "the first match, any case, trimmed";
    EXPECT_EQ(ListingValue(listing, "Model "), "X");
    EXPECT_EQ(ListingValue(listing, "Make"), "") << "the key carries the space before \" = \"";
    EXPECT_EQ(ListingValue(listing, "ISOSpeed Ratings "), "");
}

struct OverlayCase {
    const char* name;
    const char* listing;
    const char* overlay;
};

TEST(OverlayText, FieldsFlashMarkAndEmptyCases)
{
    const OverlayCase cases[] = {
        {"every value", "\r\nExposure Time = 10/600 sec\r\nFNumber = F2.8\r\nISOSpeed Ratings = 100"
                        "\r\nFocal Length in 35mm Film =    50mm\r\nFlash = On, auto mode\r\nMake = Canon\r\nModel = EOS",
         "1/60 sec F2.8  ISO 100  50mm  [FLASH]\r\nCanon EOS"},
        {"flash beginning with On", "\r\nFNumber = F4.0\r\nFlash = On", " F4.0      [FLASH]\r\n "},
        {"flash beginning with Off", "\r\nFNumber = F4.0\r\nFlash = Off, surpressed", " F4.0     \r\n "},
        {"flash beginning with off in lower case", "\r\nFNumber = F4.0\r\nFlash = off", " F4.0     \r\n "},
        {"no flash tag", "\r\nFNumber = F4.0", " F4.0     \r\n "},
        {"none of the seven keys", "\r\nOrientation = Normal", "??"},
        {"no listing", "", ""},
    };
    for (const OverlayCase& c : cases) {
        const std::string text = OverlayText(c.listing);
        EXPECT_EQ(text, c.overlay) << c.name;
    }
    EXPECT_EQ(OverlayText("\r\nFlash = Off"), "??") << "spaces and a break alone count as nothing";
}

TEST(PositionText, IndexFromOneAndCount)
{
    EXPECT_EQ(PositionText(4, 120), " 5/120 ");
    EXPECT_EQ(PositionText(-1, 120), " 120 ");
    EXPECT_EQ(PositionText(-1, 0), " 0 ");
}

TEST(PlaceOverlay, LowerRightCornerWithTheCounterLevelWithIt)
{
    const OverlayPlacement window = PlaceOverlay(false, 650, 416, 200, 26, 13);
    EXPECT_EQ(window.exifLeft, 650 - 200 - 5);
    EXPECT_EQ(window.exifTop, 416 - 26 - 21);
    EXPECT_EQ(window.positionLeft, 5);
    EXPECT_EQ(window.positionTop, window.exifTop + 26 - 2 * 13 + 13);
    const OverlayPlacement full = PlaceOverlay(true, 1280, 800, 200, 26, 13);
    EXPECT_EQ(full.exifLeft, 1280 - 200 - 20);
    EXPECT_EQ(full.exifTop, 800 - 26 - 10);
}

TEST(HeadlineValues, LaterLinesWinAndMissingOnesStayUnknown)
{
    const ExifHeadline h = HeadlineValues("Exposure Time = 1/100 sec\r\nExposure Time = 10/600 sec\r\n"
                                          "Flash Energy = 3\r\nFNumber = F4.0");
    EXPECT_EQ(h.velocidad, "1/60 sec") << "the later line, simplified";
    EXPECT_EQ(h.abertura, "F4.0");
    EXPECT_EQ(h.flash, "??") << "\"Flash =\" is not in \"Flash Energy =\"";
    EXPECT_EQ(h.modo, "??");
    EXPECT_EQ(h.iso, "??");
    EXPECT_EQ(h.captura, "??");
    EXPECT_EQ(TrimmedListing("\r\n Make = X \r\n"), "Make = X");
}

// What exiftool wrote, read from the bytes as the picture on screen holds them.
struct PeerCase {
    const char* file;
    const char* overlay;
    ExifHeadline window;  // abertura, velocidad, modo, iso, flash, captura
};

TEST(PeerFixtures, OverlayAndWindowValues)
{
    const PeerCase cases[] = {
        {"overlay-exiftool-intel-flash-35mm.jpg", "1/60 sec F2.8  ISO 100  52mm  [FLASH]\r\nNIKON CORPORATION NIKON D90",
         {"F2.8", "1/60 sec", "Aperture priority", "100", "On, auto mode", "2024:05:17 10:20:30"}},
        // Big-endian; the 35 mm figure estimated from the focal plane: a
        // sensor of 22.29 x 14.86 mm gives 1.615 x 50 mm.
        {"overlay-exiftool-motorola-noflash-estimate.jpg", "13/10 sec F8.0    80.75 \r\nCanon Canon EOS 40D",
         {"F8.0", "13/10 sec", "??", "??", "Off, surpressed", "??"}},
        {"overlay-exiftool-intel-noflash-tag.jpg", "30 sec F5.6  ISO 1600   \r\nFUJIFILM ",
         {"F5.6", "30 sec", "Manual", "1600", "??", "??"}},
        {"overlay-exiftool-no-values.jpg", "??", {"??", "??", "??", "??", "??", "??"}},
        {"exif-exiv2-motorola-canon-makernote-iptc.jpg", "1/200 sec F5.6  ISO 400   \r\nCanon Canon EOS 5D",
         {"F5.6", "1/200 sec", "??", "400", "Off, surpressed", "??"}},
        {"jfif-encoder-output-16x16.jpg", "", {"??", "??", "??", "??", "??", "??"}},
    };
    for (const PeerCase& c : cases) {
        const std::string listing = ListingOfJpeg(ReadFile(FixturePath(c.file)));
        EXPECT_EQ(OverlayText(listing), c.overlay) << c.file;
        const ExifHeadline h = HeadlineValues(listing);
        const ExifHeadline& w = c.window;
        EXPECT_EQ(std::vector({h.abertura, h.velocidad, h.modo, h.iso, h.flash, h.captura}),
                  std::vector({w.abertura, w.velocidad, w.modo, w.iso, w.flash, w.captura}))
            << c.file;
    }
}

TEST(ListingOfJpeg, DamagedOrForeignBytesGiveNothing)
{
    Bytes jpeg = ReadFile(FixturePath("overlay-exiftool-intel-flash-35mm.jpg"));
    EXPECT_EQ(ListingOfJpeg(Bytes(jpeg.begin(), jpeg.begin() + 40)), "") << "cut inside the EXIF block";
    EXPECT_EQ(ListingOfJpeg(Bytes{0x89, 'P', 'N', 'G'}), "");
    EXPECT_EQ(ListingOfJpeg({}), "");
}

} // namespace
} // namespace telvarin::metadata
