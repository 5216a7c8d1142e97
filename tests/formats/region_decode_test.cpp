// A region of a picture decoded alone holds exactly the pixels of the same
// region of the whole picture decoded at the same reduction: JPEG (cropped
// columns, skipped rows), TIFF (strips and tiles), PNG (rows; palette and
// interlaced pictures), and a picture turned by its orientation, whose region
// is given as shown. The pictures are made here, a few hundred pixels each,
// with detail in every block so that a misplaced pixel shows.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/decode.h"
#include "formats/reduce.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

constexpr uint32_t kWidth = 203, kHeight = 157;  // odd sizes: edges that are not whole blocks

void Pixel(uint32_t x, uint32_t y, uint8_t* out) {
    out[0] = uint8_t((x * 7 + y * 3) & 0xFF);
    out[1] = uint8_t(((x / 5) * 40 + (y / 3) * 11) & 0xFF);
    out[2] = uint8_t((x ^ y) * 5 & 0xFF);
}

class Folder {
public:
    Folder() {
        char templ[] = "/tmp/region_decode_test-XXXXXX";
        path_ = mkdtemp(templ);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A baseline JPEG, 4:2:0, optionally with an EXIF block saying Orientation.
std::string MakeJpeg(const Folder& folder, const std::string& name, int orientation = 0) {
    const std::string path = folder / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (orientation) {
        // "Exif\0\0", a little-endian TIFF header, IFD0 with one entry: Orientation.
        const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0,
                                0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<uint8_t> row(kWidth * 3);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) Pixel(x, y, &row[x * 3]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

std::string MakeTiff(const Folder& folder, const std::string& name, bool tiled) {
    const std::string path = folder / name;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 32);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 32);
        std::vector<uint8_t> tile(32 * 32 * 3);
        for (uint32_t ty = 0; ty < kHeight; ty += 32)
            for (uint32_t tx = 0; tx < kWidth; tx += 32) {
                for (uint32_t y = 0; y < 32; ++y)
                    for (uint32_t x = 0; x < 32; ++x) Pixel(tx + x, ty + y, &tile[(y * 32 + x) * 3]);
                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7);
        std::vector<uint8_t> row(kWidth * 3);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) Pixel(x, y, &row[x * 3]);
            TIFFWriteScanline(t, row.data(), y, 0);
        }
    }
    TIFFClose(t);
    return path;
}

enum class PngKind { Rgb, Palette, Interlaced };

std::string MakePng(const Folder& folder, const std::string& name, PngKind kind) {
    const std::string path = folder / name;
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    const bool palette = kind == PngKind::Palette;
    png_set_IHDR(png, info, kWidth, kHeight, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 kind == PngKind::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {png_byte(i), png_byte(255 - i), png_byte((i * 37) & 0xFF)};
    if (palette) png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> image(size_t(kWidth) * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &image[(size_t(y) * kWidth + x) * 3];
            Pixel(x, y, p);
            if (palette) p[0] = uint8_t(p[0] ^ p[2]);  // the index
        }
    std::vector<uint8_t> row(kWidth * 3);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint8_t* src = &image[size_t(y) * kWidth * 3];
            if (palette) {
                for (uint32_t x = 0; x < kWidth; ++x) row[x] = src[x * 3];
                png_write_row(png, row.data());
            } else {
                png_write_row(png, src);
            }
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
}

DecodeSource Source(const std::string& path) {
    DecodeSource s;
    s.path = path;
    return s;
}

struct RegionCase {
    const char* name;
    PictureRect region;
    int reduction;
};

const RegionCase kRegions[] = {
    {"inside_whole_size", {40, 24, 64, 48}, 1},
    {"unaligned_inside_whole_size", {37, 21, 61, 45}, 1},
    {"at_the_right_and_bottom_edges", {150, 100, 53, 57}, 1},
    {"a_single_pixel", {99, 77, 1, 1}, 1},
    {"half_size", {40, 24, 64, 48}, 2},
    {"quarter_size_at_the_edges", {152, 104, 51, 53}, 4},
    {"eighth_size", {0, 8, 96, 64}, 8},
};

// The region decoded alone equals that region of the whole decode.
void ExpectRegionsMatchTheWhole(const std::string& path) {
    for (const RegionCase& c : kRegions) {
        DecodeRequest whole;
        whole.reduction = c.reduction;
        const DecodedPicture full = DecodePicture(Source(path), whole);
        DecodeRequest part;
        part.reduction = c.reduction;
        part.region = c.region;
        const DecodedPicture piece = DecodePicture(Source(path), part);
        SCOPED_TRACE(std::string(path) + ", " + c.name);
        ASSERT_EQ(piece.shown, full.shown) << "the whole picture's size, whatever the part";
        // The part as decoded: its edges on multiples of the reduction.
        const PictureRect r = piece.region;
        EXPECT_LE(r.x, c.region.x);
        EXPECT_LE(r.y, c.region.y);
        EXPECT_GE(r.x + r.width, std::min(c.region.x + c.region.width, full.shown.width));
        EXPECT_GE(r.y + r.height, std::min(c.region.y + c.region.height, full.shown.height));
        testing::ExpectPartOfTheWhole(piece, full, uint32_t(c.reduction));
    }
}

TEST(RegionDecode, JpegEqualsTheSameRegionOfTheWhole) {
    Folder folder;
    ExpectRegionsMatchTheWhole(MakeJpeg(folder, "a.jpg"));
}

TEST(RegionDecode, TiffStripsAndTilesEqualTheSameRegionOfTheWhole) {
    Folder folder;
    ExpectRegionsMatchTheWhole(MakeTiff(folder, "striped.tif", false));
    ExpectRegionsMatchTheWhole(MakeTiff(folder, "tiled.tif", true));
}

TEST(RegionDecode, PngRowsEqualTheSameRegionOfTheWhole) {
    Folder folder;
    ExpectRegionsMatchTheWhole(MakePng(folder, "rgb.png", PngKind::Rgb));
    ExpectRegionsMatchTheWhole(MakePng(folder, "palette.png", PngKind::Palette));
    ExpectRegionsMatchTheWhole(MakePng(folder, "interlaced.png", PngKind::Interlaced));
}

// A picture turned by its Orientation tag: the region is given as shown.
TEST(RegionDecode, RegionOfATurnedPictureIsAsShown) {
    Folder folder;
    for (int orientation : {3, 5, 6, 7, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        ExpectRegionsMatchTheWhole(MakeJpeg(folder, "turned" + std::to_string(orientation) + ".jpg", orientation));
    }
}

// A reduced decode of a whole TIFF or PNG never holds the picture at full
// size: its budget can be far below the full size's bytes.
TEST(RegionDecode, ReducedDecodeFitsABudgetBelowTheWholePicture) {
    Folder folder;
    const uint64_t whole = uint64_t(kWidth) * kHeight * 4;
    for (const std::string& path : {MakeTiff(folder, "s.tif", false), MakeTiff(folder, "t.tif", true),
                                    MakePng(folder, "p.png", PngKind::Rgb)}) {
        DecodeRequest request;
        request.reduction = 4;
        request.limits.maxTotal = whole / 2;  // a band of strips or a row of tiles, and the reduced picture
        const DecodedPicture picture = DecodePicture(Source(path), request);
        EXPECT_EQ(picture.bitmap.width(), ReducedLength(kWidth, 4)) << path;
        request.reduction = 1;
        EXPECT_THROW(DecodePicture(Source(path), request), EPictureTooLarge) << path << ": the budget is real";
    }
}

} // namespace
} // namespace telvarin::formats
