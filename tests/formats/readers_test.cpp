// The self-parsed readers (Targa, PCX/SCR, SGI, PSD/PDD, Netpbm, Autodesk,
// Photo CD, CUT, RLA, PSP, EPS): pixel-exact decodes of fixtures made by peer
// tools against references decoded by other programs, the messages each
// reader raises, the pictures it leaves empty, and the order of progress
// reports. Fixtures are written by make_reader_fixtures.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/registry.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;
using testing::ReadBytes;

// A binary PPM (P6) or PAM (P7, RGB_ALPHA) reference, as RGBA pixels.
struct Reference {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Reference LoadReference(const std::string& path)
{
    const std::vector<uint8_t> d = ReadBytes(path);
    Reference r;
    std::string text(d.begin(), d.begin() + std::min<size_t>(d.size(), 200));
    size_t start = 0;
    unsigned depth = 3;
    if (text.rfind("P7", 0) == 0) {
        auto field = [&](const char* key) { return std::stoul(text.substr(text.find(key) + std::strlen(key))); };
        r.width = uint32_t(field("WIDTH "));
        r.height = uint32_t(field("HEIGHT "));
        depth = unsigned(field("DEPTH "));
        start = text.find("ENDHDR\n") + 7;
    } else {
        unsigned w = 0, h = 0, max = 0;
        int used = 0;
        EXPECT_EQ(std::sscanf(text.c_str(), "P6 %u %u %u%n", &w, &h, &max, &used), 3) << path;
        r.width = w;
        r.height = h;
        start = size_t(used) + 1;
    }
    const size_t count = size_t(r.width) * r.height;
    EXPECT_GE(d.size(), start + count * depth) << path;
    r.rgba.resize(count * 4);
    for (size_t i = 0; i < count && start + (i + 1) * depth <= d.size(); ++i) {
        for (unsigned c = 0; c < 3; ++c) r.rgba[4 * i + c] = d[start + i * depth + c];
        r.rgba[4 * i + 3] = depth == 4 ? d[start + i * depth + 3] : 255;
    }
    return r;
}

struct DecodeCase {
    const char* name;
    const char* fixture;
    const char* reference;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderDecodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ReaderDecodes, PixelExactAgainstReference)
{
    const DecodeCase& c = GetParam();
    std::unique_ptr<TGraphicExGraphic> picture;
    ASSERT_NO_THROW(picture = LoadPicture(Fixture(c.fixture))) << c.fixture;
    const Reference ref = LoadReference(Fixture(c.reference));
    const Bitmap& bmp = picture->bitmap();
    ASSERT_EQ(bmp.width(), ref.width);
    ASSERT_EQ(bmp.height(), ref.height);
    EXPECT_EQ(picture->ImageProperties().width, ref.width);
    EXPECT_EQ(picture->ImageProperties().height, ref.height);
    size_t differing = 0;
    std::string first;
    for (uint32_t y = 0; y < ref.height; ++y)
        for (uint32_t x = 0; x < ref.width; ++x) {
            const auto px = bmp.PixelRgba(x, y);
            const uint8_t* want = &ref.rgba[(size_t(y) * ref.width + x) * 4];
            if (px[0] != want[0] || px[1] != want[1] || px[2] != want[2] || px[3] != want[3]) {
                if (differing++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(px[0]) +
                            " " + std::to_string(px[1]) + " " + std::to_string(px[2]) + " " +
                            std::to_string(px[3]) + " want " + std::to_string(want[0]) + " " +
                            std::to_string(want[1]) + " " + std::to_string(want[2]) + " " + std::to_string(want[3]);
            }
        }
    EXPECT_EQ(differing, 0u) << "first difference at " << first;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderDecodes,
    ::testing::Values(
        DecodeCase{"TargaTruecolorRaw", "targa-truecolor-raw.tga", "targa-truecolor-raw.ref.ppm"},
        DecodeCase{"TargaTruecolorRle", "targa-truecolor-rle.tga", "targa-truecolor-rle.ref.ppm"},
        DecodeCase{"TargaRgbaRle", "targa-rgba-rle.tga", "targa-rgba-rle.ref.pam"},
        DecodeCase{"TargaGreyRle", "targa-grey-rle.tga", "targa-grey-rle.ref.ppm"},
        DecodeCase{"TargaPaletteRaw", "targa-palette-raw.tga", "targa-palette-raw.ref.ppm"},
        DecodeCase{"TargaTopLeftOrigin", "targa-top-left-origin.tga", "targa-truecolor-raw.ref.ppm"},
        DecodeCase{"Pcx24Bit3Planes", "pcx-24bit-3planes.pcx", "pcx-24bit-3planes.ref.ppm"},
        DecodeCase{"Pcx8BitPalette", "pcx-8bit-palette.pcx", "pcx-8bit-palette.ref.ppm"},
        DecodeCase{"Pcx1Bit4Planes", "pcx-1bit-4planes.pcx", "pcx-1bit-4planes.ref.ppm"},
        DecodeCase{"Pcx4BitPacked", "pcx-4bit-packed.pcx", "pcx-4bit-packed.ref.ppm"},
        DecodeCase{"Pcx2BitPacked", "pcx-2bit-packed.pcx", "pcx-2bit-packed.ref.ppm"},
        DecodeCase{"Pcx1BitMono", "pcx-1bit-mono.pcx", "pcx-1bit-mono.ref.ppm"},
        DecodeCase{"WordScreenCapture", "word-screen-capture.scr", "pcx-8bit-palette.ref.ppm"},
        DecodeCase{"SgiRgbVerbatim", "sgi-rgb-verbatim.sgi", "sgi-rgb-verbatim.ref.ppm"},
        DecodeCase{"SgiRgbRle", "sgi-rgb-rle.rgb", "sgi-rgb-rle.ref.ppm"},
        DecodeCase{"SgiRgbaRle", "sgi-rgba-rle.rgba", "sgi-rgba-rle.ref.pam"},
        DecodeCase{"SgiGreyRle", "sgi-grey-rle.bw", "sgi-grey-rle.ref.ppm"},
        DecodeCase{"SgiRgb16Bit", "sgi-rgb-16bit.sgi", "sgi-rgb-16bit.ref.ppm"},
        DecodeCase{"PsdRgbRaw", "psd-rgb-raw.psd", "psd-rgb-raw.ref.ppm"},
        DecodeCase{"PsdRgbPackBits", "psd-rgb-packbits.psd", "psd-rgb-packbits.ref.ppm"},
        DecodeCase{"PsdRgbaPackBits", "psd-rgba-packbits.psd", "psd-rgba-packbits.ref.pam"},
        DecodeCase{"PsdGrey", "psd-grey.psd", "psd-grey.ref.ppm"},
        DecodeCase{"PsdRgb16Bit", "psd-rgb-16bit.psd", "psd-rgb-16bit.ref.ppm"},
        DecodeCase{"PsdCmyk", "psd-cmyk.psd", "psd-cmyk.ref.ppm"},
        DecodeCase{"PsdBitmap", "psd-bitmap.psd", "psd-bitmap.ref.ppm"},
        DecodeCase{"PddIndexed", "psd-indexed.pdd", "psd-indexed.ref.ppm"},
        DecodeCase{"PbmP1Text", "pbm-p1-text.pbm", "pbm-p1-text.ref.ppm"},
        DecodeCase{"PgmP2Text", "pgm-p2-text.pgm", "pgm-p2-text.ref.ppm"},
        DecodeCase{"PpmP3TextComments", "ppm-p3-text-comments.ppm", "ppm-p3-text-comments.ref.ppm"},
        DecodeCase{"PbmP4Binary", "pbm-p4-binary.pbm", "pbm-p4-binary.ref.ppm"},
        DecodeCase{"PgmP5Binary", "pgm-p5-binary.pgm", "pgm-p5-binary.ref.ppm"},
        DecodeCase{"PpmP6Binary", "ppm-p6-binary.ppm", "ppm-p6-binary.ref.ppm"},
        DecodeCase{"PpmP616Bit", "ppm-p6-16bit.ppm", "ppm-p6-16bit.ref.ppm"},
        DecodeCase{"AutodeskCel", "autodesk-palette.cel", "autodesk-palette.ref.ppm"},
        DecodeCase{"CutWithPalette", "cut-with-palette.cut", "cut-with-palette.ref.ppm"},
        DecodeCase{"CutWithoutPaletteIsGrey", "cut-without-palette.cut", "cut-without-palette.ref.ppm"},
        DecodeCase{"RlaRgbMatte", "rla-rgb-matte.rla", "rla-rgb-matte.ref.pam"},
        DecodeCase{"PspV4Lz77", "psp-v4-lz77.psp", "psp.ref.pam"},
        DecodeCase{"PspV4Rle", "psp-v4-rle.psp", "psp.ref.pam"},
        DecodeCase{"PspV3Uncompressed", "psp-v3-uncompressed.psp", "psp.ref.pam"},
        DecodeCase{"PspV3Lz77", "psp-v3-lz77.psp", "psp.ref.pam"},
        DecodeCase{"PcdBaseUpsampled", "pcd-base.pcd", "pcd-base.ref.ppm"},
        DecodeCase{"EpsTiffPreview", "eps-tiff-preview.eps", "source-23x17.ppm"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

using FailureCase = testing::LoadFailure;

class ReaderFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReaderFails, WithItsMessage)
{
    testing::ExpectLoadFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderFails,
    ::testing::Values(
        FailureCase{"TargaTruncated", "targa-truncated.tga", "Stream read error in TGA file."},
        FailureCase{"PcxBadLayout", "pcx-8bit-2planes-bad-layout.pcx", "Invalid color format in PCX file."},
        FailureCase{"PcxBadWindow", "pcx-bad-window.pcx",
                    "Cannot load image. Invalid or unexpected PCX or SCR image format."},
        FailureCase{"SgiBadStorage", "sgi-bad-storage.sgi",
                    "Cannot load image. Invalid or unexpected sgi, bw or rgb(a) image format."},
        FailureCase{"SgiRleTruncated", "sgi-rle-truncated.rgb", "Stream read error in sgi, bw or rgb(a) file."},
        FailureCase{"PsdVersion2", "psd-version2.psd",
                    "Cannot load image. Invalid or unexpected PSD or PDD image format."},
        FailureCase{"PsdZip", "psd-zip-unsupported.psd",
                    "Cannot load image. The compression scheme is not supported for PSD or PDD files."},
        FailureCase{"PpmBadHeader", "ppm-bad-header.ppm",
                    "Cannot load image. Invalid or unexpected PBM, PGM or PPM image format."},
        FailureCase{"PpmP6Truncated", "ppm-p6-truncated.ppm", "Stream read error in PPM file."},
        FailureCase{"PpmP3Truncated", "ppm-p3-truncated.ppm", "Stream read error in PPM file."},
        FailureCase{"AutodeskDepth16", "autodesk-depth16.cel",
                    "Cannot load image. Invalid or unexpected Autodesk image format."},
        FailureCase{"AutodeskTruncated", "autodesk-truncated.pic", "Stream read error in Autodesk file."},
        FailureCase{"CutTruncated", "cut-truncated.cut", "Stream read error in CUT file."},
        FailureCase{"PcdTruncated", "pcd-truncated.pcd", "Stream read error in PCD file."},
        FailureCase{"PspVersion2", "psp-version2.psp", "Cannot load image. Invalid or unexpected PSP image format."},
        FailureCase{"PspLz77Damaged", "psp-lz77-damaged.psp", "LZ77 decompression error."},
        FailureCase{"PspJpegCompression", "psp-jpeg-compression.psp",
                    "Cannot load image. The compression scheme is not supported for PSP files."},
        FailureCase{"EpsWithoutBinaryHeader", "eps-no-binary-header.eps",
                    "Cannot load image. Invalid or unexpected EPS image format."},
        FailureCase{"EpsPreviewPastEnd", "eps-preview-past-end.eps",
                    "Cannot load image. Invalid or unexpected EPS image format."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Data whose signature is not the reader's leaves the picture empty, without
// an error (the viewer then shows nothing).
TEST(ReaderRejects, ForeignDataLeavesThePictureEmpty)
{
    for (const char* fixture : {"pcx-bad-manufacturer.pcx", "sgi-bad-magic.sgi", "ppm-bad-magic.ppm",
                                "autodesk-bad-signature.pic", "psp-bad-signature.psp",
                                "rla-unknown-colour-space.rpf"}) {
        std::unique_ptr<TGraphicExGraphic> picture;
        EXPECT_NO_THROW(picture = LoadPicture(Fixture(fixture))) << fixture;
        if (picture) {
            EXPECT_TRUE(picture->Empty()) << fixture;
        }
    }
    // Targa, CUT and RLA have no signature: their whole header is checked.
    for (const char* ext : {"tga", "cut", "rla", "pcd", "psd"}) {
        auto reader = FileFormatList().CreateReader(ext);
        const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0};
        EXPECT_NO_THROW(reader->LoadFromMemory(gif)) << ext;
        EXPECT_TRUE(reader->Empty()) << ext;
    }
}

TEST(ReaderProgress, StagesInOrder)
{
    struct Case {
        const char* fixture;
        std::vector<std::string_view> stages;
    } cases[] = {
        {"pcd-base.pcd", {"Preparing...", "Loading data...", "Upsampling...", "Transfering...", ""}},
        {"psd-rgb-packbits.psd", {"Preparing...", "Loading data...", "Transfering...", ""}},
        {"targa-truecolor-rle.tga", {"Preparing...", "Loading data...", "Transfering...", ""}},
        {"sgi-rgb-rle.rgb", {"Preparing...", "Transfering...", ""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> seen;
        std::vector<int> percents;
        LoadOptions options;
        options.progress = [&](const ProgressEvent& e) {
            if (seen.empty() || seen.back() != e.text) seen.push_back(e.text);
            percents.push_back(e.percent);
        };
        LoadPicture(Fixture(c.fixture), options);
        EXPECT_EQ(seen, c.stages) << c.fixture;
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.front(), 0) << c.fixture;
        EXPECT_EQ(percents.back(), 100) << c.fixture;
    }
}

// The header facts are there before any pixel is decoded.
TEST(ReaderProperties, ReadFromTheHeader)
{
    struct Case {
        const char* fixture;
        uint32_t width, height, bitsPerPixel;
        ColorScheme scheme;
        CompressionType compression;
    } cases[] = {
        {"targa-rgba-rle.tga", 23, 17, 32, ColorScheme::RGBA, CompressionType::RLE},
        {"pcx-1bit-4planes.pcx", 23, 17, 4, ColorScheme::Indexed, CompressionType::RLE},
        {"sgi-rgb-16bit.sgi", 23, 17, 48, ColorScheme::RGB, CompressionType::None},
        {"psd-cmyk.psd", 23, 17, 32, ColorScheme::CMYK, CompressionType::None},
        {"psd-rgb-packbits.psd", 23, 17, 24, ColorScheme::RGB, CompressionType::PackedBits},
        {"pgm-p5-binary.pgm", 23, 17, 8, ColorScheme::Grey, CompressionType::Unknown},
        {"psp-v4-lz77.psp", 23, 17, 24, ColorScheme::RGB, CompressionType::LZ77},
        {"pcd-base.pcd", 768, 512, 24, ColorScheme::PhotoYCC, CompressionType::Unknown},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = ReadBytes(Fixture(c.fixture));
        auto reader = FileFormatList().CreateReader(ExtensionOf(c.fixture));
        Stream stream(bytes);
        ASSERT_TRUE(reader->ReadProperties(stream, 0)) << c.fixture;
        const TImageProperties& p = reader->ImageProperties();
        EXPECT_EQ(p.width, c.width) << c.fixture;
        EXPECT_EQ(p.height, c.height) << c.fixture;
        EXPECT_EQ(p.bitsPerPixel, c.bitsPerPixel) << c.fixture;
        EXPECT_EQ(p.colorScheme, c.scheme) << c.fixture;
        if (c.compression != CompressionType::Unknown) {
            EXPECT_EQ(p.compression, c.compression) << c.fixture;
        }
        EXPECT_EQ(p.fileGamma, 1.0) << c.fixture;
    }
}

// A header that declares more than the file holds fails with the read error
// before anything is allocated for it; a picture over the limits fails with
// the limits' message.
TEST(ReaderLimits, DeclaredSizesAreCheckedBeforeAllocating)
{
    std::vector<uint8_t> tga(18 + 64, 0);   // 65535 x 65535 true colour, 64 bytes of data
    tga[2] = 2;
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    tga[16] = 32;
    const std::string ppmText = "P6 60000 60000 255\n";
    std::vector<uint8_t> ppm(ppmText.begin(), ppmText.end());
    ppm.resize(ppm.size() + 100);
    const struct {
        const char* ext;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"tga", tga, "Stream read error in TGA file."},
        {"ppm", ppm, "Stream read error in PPM file."},
    };
    for (const auto& c : cases) {
        auto reader = FileFormatList().CreateReader(c.ext);
        try {
            reader->LoadFromMemory(c.bytes);
            ADD_FAILURE() << c.ext << " decoded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(reader->Empty());
    }

    Limits small;
    small.maxPixels = 100;   // the 23 x 17 fixtures have 391
    for (const char* fixture : {"targa-truecolor-rle.tga", "psd-rgb-packbits.psd", "psp-v4-lz77.psp", "sgi-rgb-rle.rgb"}) {
        auto reader = FileFormatList().CreateReader(ExtensionOf(fixture));
        reader->SetLimits(small);
        EXPECT_THROW(reader->LoadFromMemory(ReadBytes(Fixture(fixture))), EPictureTooLarge) << fixture;
        EXPECT_TRUE(reader->Empty()) << fixture;
    }
}

}  // namespace
}  // namespace telvarin::formats
