// What the JPEG, TIFF and PNG readers find besides the pixels: the EXIF
// block and its orientation, and how the colours are meant. Every file is
// made here, with the libraries' own writers, so that each case shows one
// fact: the eight orientations of a JPEG and a TIFF shown upright at their
// size, ICC profiles from APP2 chunks in any order, PNG's colour chunks.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "colour/rgb_space.h"
#include "formats/decode.h"
#include "formats/exif_block.h"
#include "formats/orientation.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kW = 32, kH = 16;
// Stored quadrants, left to right, top to bottom: red, green, blue, white.
constexpr uint8_t kQuadrant[4][3] = {{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {240, 240, 240}};

Bytes Quadrants()
{
    Bytes rgb(size_t(kW) * kH * 3);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            std::memcpy(&rgb[(size_t(y) * kW + x) * 3], kQuadrant[(y >= kH / 2) * 2 + (x >= kW / 2)], 3);
    return rgb;
}

// A baseline JPEG, quality 100 without chroma subsampling: flat 8 x 8 blocks
// stay flat.
Bytes EncodeJpeg(uint32_t w, uint32_t h, const Bytes& rgb)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * w * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The JPEG with segments (marker, payload) inserted after its SOI.
Bytes WithSegments(const Bytes& jpeg, const std::vector<std::pair<uint8_t, Bytes>>& segments)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const auto& [marker, payload] : segments) {
        const size_t length = payload.size() + 2;
        out.insert(out.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), payload.begin(), payload.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A TIFF block whose IFD0 holds one Orientation entry of `type`.
Bytes OrientationBlock(uint32_t value, bool bigEndian, uint16_t type = 3)
{
    Bytes b;
    auto u16 = [&](uint32_t v) {
        if (bigEndian) b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
        else b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto u32 = [&](uint32_t v) {
        if (bigEndian) u16(v >> 16), u16(v & 0xFFFF);
        else u16(v & 0xFFFF), u16(v >> 16);
    };
    b.insert(b.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    u16(42);
    u32(8);
    u16(1);  // one entry
    u16(0x0112);
    u16(type);
    u32(1);
    if (type == 3) u16(value), u16(0);
    else u32(value);
    u32(0);
    return b;
}

Bytes ExifApp1(const Bytes& block)
{
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), block.begin(), block.end());
    return payload;
}

// APP2 payloads of an ICC profile cut into `chunk`-byte pieces.
std::vector<Bytes> IccChunks(const Bytes& profile, size_t chunk)
{
    std::vector<Bytes> out;
    const size_t count = (profile.size() + chunk - 1) / chunk;
    for (size_t i = 0; i < count; ++i) {
        Bytes p = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(i + 1), uint8_t(count)};
        const size_t from = i * chunk, to = std::min(profile.size(), from + chunk);
        p.insert(p.end(), profile.begin() + long(from), profile.begin() + long(to));
        out.push_back(std::move(p));
    }
    return out;
}

// Stands in for a profile: the readers hand its bytes over unread.
Bytes FakeProfile(size_t size)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}

// An uncompressed RGB TIFF of the quadrants, with an Orientation tag and
// maybe an ICC profile, through libtiff into a file and back.
Bytes EncodeTiff(uint16_t orientation, const Bytes& icc = {})
{
    const std::string path = ::testing::TempDir() + "/metadata-" + std::to_string(orientation) + ".tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
    if (!icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
    Bytes rgb = Quadrants();
    for (uint32_t y = 0; y < kH; ++y) TIFFWriteScanline(t, &rgb[size_t(y) * kW * 3], y, 0);
    TIFFClose(t);
    Bytes bytes = testing::ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

struct PngChunks {
    Bytes icc;
    bool srgb = false;
    double gamma = 0;
    bool chrm = false;
};

extern "C" void AppendPng(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
extern "C" void FlushPng(png_structp) {}

Bytes EncodePng(const PngChunks& chunks)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test picture";
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!chunks.icc.empty())
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, chunks.icc.data(), png_uint_32(chunks.icc.size()));
    if (chunks.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (chunks.gamma > 0) png_set_gAMA(png, info, chunks.gamma);
    if (chunks.chrm) png_set_cHRM(png, info, 0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06);
    png_write_info(png, info);
    Bytes rgb = Quadrants();
    for (uint32_t y = 0; y < kH; ++y) png_write_row(png, &rgb[size_t(y) * kW * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

DecodedPicture Decode(const Bytes& bytes, const char* extension, bool orient = true)
{
    DecodeRequest request;
    request.applyOrientation = orient;
    return DecodePicture({"", extension, std::make_shared<const Bytes>(bytes)}, request);
}

// Every stored quadrant's centre is where the orientation puts it, in its colour.
void ExpectQuadrantsShown(const DecodedPicture& p, Orientation o, const std::string& what)
{
    const bool swap = SwapsSides(o);
    EXPECT_EQ(p.shown, (PictureSize{swap ? kH : kW, swap ? kW : kH})) << what;
    ASSERT_EQ(p.bitmap.width(), p.shown.width) << what;
    for (int q = 0; q < 4; ++q) {
        const uint32_t x = (q % 2) * kW / 2 + kW / 4, y = (q / 2) * kH / 2 + kH / 4;
        const PixelPosition at = OrientedPosition(x, y, kW, kH, o);
        const auto px = p.bitmap.PixelRgba(at.x, at.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(px[size_t(c)]), int(kQuadrant[q][c]), 8) << what << ": quadrant " << q << " channel " << c;
    }
}

TEST(PictureMetadata, EightOrientationsOfAJpegShowUpright)
{
    const Bytes plain = EncodeJpeg(kW, kH, Quadrants());
    for (uint32_t tag = 1; tag <= 8; ++tag)
        for (bool big : {false, true}) {
            const Bytes block = OrientationBlock(tag, big);
            const DecodedPicture p = Decode(WithSegments(plain, {{0xE1, ExifApp1(block)}}), "jpg");
            const std::string what = "tag " + std::to_string(tag) + (big ? " MM" : " II");
            EXPECT_EQ(p.metadata.orientation, Orientation(tag)) << what;
            EXPECT_EQ(p.metadata.exif, block) << what << ": the block without its Exif header";
            ExpectQuadrantsShown(p, Orientation(tag), what);
        }
}

TEST(PictureMetadata, EightOrientationsOfATiffShowUpright)
{
    for (uint16_t tag = 1; tag <= 8; ++tag) {
        const DecodedPicture p = Decode(EncodeTiff(tag), "tif");
        EXPECT_EQ(p.metadata.orientation, Orientation(tag)) << "tag " << tag;
        ExpectQuadrantsShown(p, Orientation(tag), "TIFF tag " + std::to_string(tag));
    }
}

TEST(PictureMetadata, WithOrientationOffThePixelsShowAsStored)
{
    const Bytes jpeg = WithSegments(EncodeJpeg(kW, kH, Quadrants()), {{0xE1, ExifApp1(OrientationBlock(6, false))}});
    for (const auto& [bytes, extension] : {std::pair{jpeg, "jpg"}, std::pair{EncodeTiff(6), "tif"}}) {
        const DecodedPicture p = Decode(bytes, extension, false);
        EXPECT_EQ(p.metadata.orientation, Orientation::RightTop) << extension << ": the tag is still reported";
        ExpectQuadrantsShown(p, Orientation::TopLeft, std::string(extension) + " as stored");
    }
}

TEST(PictureMetadata, TheHeaderAloneGivesTheOrientation)
{
    // The reduction is chosen from the size as shown, before any pixel.
    const Bytes jpeg = WithSegments(EncodeJpeg(kW, kH, Quadrants()), {{0xE1, ExifApp1(OrientationBlock(8, true))}});
    for (const auto& [bytes, extension] : {std::pair{jpeg, "jpg"}, std::pair{EncodeTiff(8), "tif"}}) {
        auto reader = FileFormatList().CreateReader(extension);
        Stream stream(bytes);
        ASSERT_TRUE(reader->ReadProperties(stream, 0)) << extension;
        EXPECT_EQ(reader->Metadata().orientation, Orientation::LeftBottom) << extension;
    }
}

TEST(PictureMetadata, JpegIccProfileIsReassembledFromItsChunks)
{
    const Bytes profile = FakeProfile(2500);
    const Bytes plain = EncodeJpeg(kW, kH, Quadrants());
    std::vector<Bytes> chunks = IccChunks(profile, 1000);
    ASSERT_EQ(chunks.size(), 3u);
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, Bytes>> segments;
        Bytes expected;
    };
    const Case cases[] = {
        {"in order", {{0xE2, chunks[0]}, {0xE2, chunks[1]}, {0xE2, chunks[2]}}, profile},
        {"in reverse order", {{0xE2, chunks[2]}, {0xE2, chunks[1]}, {0xE2, chunks[0]}}, profile},
        {"around an EXIF block", {{0xE2, chunks[1]}, {0xE1, ExifApp1(OrientationBlock(1, false))}, {0xE2, chunks[0]}, {0xE2, chunks[2]}}, profile},
        {"a chunk missing", {{0xE2, chunks[0]}, {0xE2, chunks[2]}}, {}},
        {"a chunk twice", {{0xE2, chunks[0]}, {0xE2, chunks[0]}, {0xE2, chunks[1]}, {0xE2, chunks[2]}}, {}},
        {"no profile", {}, {}},
    };
    for (const Case& c : cases) {
        const DecodedPicture p = Decode(WithSegments(plain, c.segments), "jpg");
        EXPECT_EQ(p.metadata.colour.icc, c.expected) << c.name;
        EXPECT_EQ(p.bitmap.width(), kW) << c.name << ": the picture decodes either way";
    }
}

TEST(PictureMetadata, TiffIccProfileComesFromItsTag)
{
    const Bytes profile = FakeProfile(700);
    EXPECT_EQ(Decode(EncodeTiff(1, profile), "tif").metadata.colour.icc, profile);
    EXPECT_TRUE(Decode(EncodeTiff(1), "tif").metadata.colour.IsSrgb());
}

TEST(PictureMetadata, PngColourChunksAsLibpngReportsThem)
{
    // A real profile: libpng checks the one in iCCP.
    const Bytes srgbProfile = colour::ProfileOf(colour::RgbSpace{});
    const struct {
        const char* name;
        PngChunks chunks;
        bool hasIcc, declaredSrgb, hasGamma, hasChromaticities;
    } cases[] = {
        {"untagged", {}, false, false, false, false},
        {"iCCP alone", {srgbProfile, false, 0, false}, true, false, false, false},
        {"sRGB, which libpng also counts as gamma", {{}, true, 0, false}, false, true, false, false},
        {"gAMA alone", {{}, false, 1 / 1.8, false}, false, false, true, false},
        {"gAMA and cHRM", {{}, false, 1 / 2.2, true}, false, false, true, true},
    };
    for (const auto& c : cases) {
        const DecodedPicture p = Decode(EncodePng(c.chunks), "png");
        const ColourDescription& d = p.metadata.colour;
        EXPECT_EQ(!d.icc.empty(), c.hasIcc) << c.name;
        if (c.hasIcc) {
            EXPECT_EQ(d.icc, srgbProfile) << c.name;
        }
        EXPECT_EQ(d.declaredSrgb, c.declaredSrgb) << c.name;
        EXPECT_EQ(d.gamma.has_value(), c.hasGamma) << c.name;
        EXPECT_EQ(d.chromaticities.has_value(), c.hasChromaticities) << c.name;
        if (d.gamma) {
            EXPECT_NEAR(*d.gamma, c.chunks.gamma, 1e-5) << c.name;
        }
        if (d.chromaticities) {
            EXPECT_NEAR((*d.chromaticities)[4], 0.21, 1e-5) << c.name << ": green x";
        }
    }
}

TEST(ExifBlock, OrientationOfBlocks)
{
    Bytes cut = OrientationBlock(6, false);
    cut.resize(cut.size() - 8);  // the entry runs past the end
    Bytes farIfd = OrientationBlock(3, true);
    farIfd[7] = 200;  // IFD0 past the end
    const struct {
        const char* name;
        Bytes block;
        std::optional<Orientation> expected;
    } cases[] = {
        {"Intel SHORT", OrientationBlock(6, false), Orientation::RightTop},
        {"Motorola SHORT", OrientationBlock(8, true), Orientation::LeftBottom},
        {"Motorola LONG", OrientationBlock(3, true, 4), Orientation::BottomRight},
        {"out of range", OrientationBlock(9, false), std::nullopt},
        {"a RATIONAL is no orientation", OrientationBlock(6, false, 5), std::nullopt},
        {"entry cut short", cut, std::nullopt},
        {"first directory outside", farIfd, std::nullopt},
        {"no byte-order mark", Bytes(16, 0), std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ExifOrientation(c.block), c.expected) << c.name;

    // A JPEG APP1 payload: the block behind "Exif\0\0"; an XMP packet is none.
    const Bytes block = OrientationBlock(6, false);
    EXPECT_EQ(ExifBlockOf(ExifApp1(block)), block);
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    EXPECT_TRUE(ExifBlockOf(Bytes(xmp.begin(), xmp.end())).empty());
}

} // namespace
} // namespace telvarin::formats
