// Every reader of this library, through the registry as the viewer opens files:
// pixel-exact decodes of small fixtures, each message on a fixture that provokes
// it, and the order of progress reports.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/registry.h"
#include "formats/tiff.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;
using testing::ReadBytes;

struct DecodeCase {
    const char* name;
    const char* file;
    const char* reference; // raw R, G, B, A of the stored picture
    uint32_t width, height;
    int tolerance; // 0: exact; lossy storage (JPEG, CMYK, premultiplied alpha) allows a little
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, MatchesTheStoredPicture)
{
    const DecodeCase& c = GetParam();
    std::vector<ProgressEvent> events;
    LoadOptions options;
    options.progress = [&](const ProgressEvent& e) { events.push_back(e); };
    auto reader = LoadPicture(Fixture(c.file), options);
    const Bitmap& bmp = reader->bitmap();
    ASSERT_EQ(bmp.width(), c.width);
    ASSERT_EQ(bmp.height(), c.height);
    const auto ref = ReadBytes(Fixture(c.reference));
    ASSERT_EQ(ref.size(), size_t(c.width) * c.height * 4);
    int worst = 0;
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            const auto px = bmp.PixelRgba(x, y);
            const uint8_t* r = &ref[(size_t(y) * c.width + x) * 4];
            if (r[3] == 0 && px[3] == 0) continue; // no colour behind full transparency
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(px[k]) - int(r[k])));
            if (worst > c.tolerance) {
                ADD_FAILURE() << "pixel " << x << "," << y << " differs by " << worst;
                return;
            }
        }

    // Progress: Preparing at 0 over the whole picture, rows in order, end at 100.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().stage, ProgressStage::Starting);
    EXPECT_EQ(events.front().text, "Preparing...");
    EXPECT_EQ(events.front().percent, 0);
    EXPECT_EQ(events.front().rect, (Rect{0, 0, int32_t(reader->ImageProperties().width),
                                         int32_t(reader->ImageProperties().height)}));
    testing::ExpectTransfersThenEnd(events);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Decode,
    ::testing::Values(
        DecodeCase{"bmp_24bit", "bmp-24bit-7x5.bmp", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"bmp_8bit_palette", "bmp-8bit-7x5.bmp", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"rle8_named_rle", "bmp-rle8-7x5.rle", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"bmp_1bit", "bmp-1bit-9x6.bmp", "src1-9x6.rgba", 9, 6, 0},
        DecodeCase{"bmp_os2_core_header", "bmp-os2-core-7x5.bmp", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"bmp_32bit_alpha_bitfields", "bmp-32bit-alpha-7x5.bmp", "srca-7x5.rgba", 7, 5, 0},
        DecodeCase{"dib_without_file_header", "bmp-no-file-header-7x5.dib", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"ico_largest_of_two", "ico-two-sizes.ico", "src-14x10.rgba", 14, 10, 0},
        DecodeCase{"png_rgb", "png-rgb-7x5.png", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"png_rgba", "png-rgba-7x5.png", "srca-7x5.rgba", 7, 5, 0},
        DecodeCase{"png_palette", "png-palette-7x5.png", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"png_interlaced", "png-interlaced-7x5.png", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"png_16bit", "png-16bit-7x5.png", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"png_grey_1bit", "png-grey-1bit-9x6.png", "src1-9x6.rgba", 9, 6, 0},
        DecodeCase{"tiff_uncompressed", "tiff-none-7x5.tif", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_lzw_named_tiff", "tiff-lzw-7x5.tiff", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_deflate", "tiff-deflate-7x5.tif", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_packbits", "tiff-packbits-7x5.tif", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_palette", "tiff-palette-7x5.tif", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_tiled", "tiff-tiled-7x5.tif", "src-7x5.rgba", 7, 5, 0},
        DecodeCase{"tiff_g3_named_fax", "tiff-g3-9x6.fax", "src1-9x6.rgba", 9, 6, 0},
        DecodeCase{"tiff_fill_order_2", "tiff-fillorder2-9x6.tif", "src1-9x6.rgba", 9, 6, 0},
        DecodeCase{"tiff_rgb_with_alpha", "tiff-rgba-7x5.tif", "srca-7x5.rgba", 7, 5, 1},
        DecodeCase{"tiff_cmyk", "tiff-cmyk-7x5.tif", "src-7x5.rgba", 7, 5, 2},
        DecodeCase{"tiff_cmyk_16bit_deflate_predictor", "tiff-cmyk16-deflate-7x5.tif", "src-7x5.rgba", 7, 5, 2},
        DecodeCase{"tiff_cmyk_16bit_tiled", "tiff-cmyk16-tiled-7x5.tif", "src-7x5.rgba", 7, 5, 2},
        DecodeCase{"tiff_cmyk_16bit_planar", "tiff-cmyk16-planar-7x5.tif", "src-7x5.rgba", 7, 5, 2},
        DecodeCase{"tiff_jpeg", "tiff-jpeg-7x5.tif", "src-7x5.rgba", 7, 5, 24},
        DecodeCase{"gif_8colours", "gif-8colours-7x5.gif", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"gif_interlaced", "gif-interlaced-7x5.gif", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"gif_first_frame_of_two", "gif-animated-first-frame-7x5.gif", "src8-7x5.rgba", 7, 5, 0},
        DecodeCase{"gif_transparent_colour", "gif-transparent-7x5.gif", "srcgt-7x5.rgba", 7, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using ErrorCase = testing::LoadFailure;

class DecodeError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DecodeError, RaisesItsMessage)
{
    testing::ExpectLoadFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeError,
    ::testing::Values(
        ErrorCase{"png_bad_crc", "png-bad-crc.png", "Cannot load image. CRC error found in PNG file."},
        ErrorCase{"png_compression_method_1", "png-compression-method-1.png",
                  "Cannot load image. The compression scheme is not supported for PNG files."},
        ErrorCase{"png_palette_length_7", "png-palette-length-7.png", "Cannot load image. Palette in PNG file is invalid."},
        ErrorCase{"png_unknown_critical_chunk", "png-unknown-critical-chunk.png",
                  "Cannot load PNG image. Unexpected but critical chunk detected."},
        ErrorCase{"png_damaged_deflate", "png-damaged-deflate.png", "Cannot load image. Compression error found in PNG file."},
        ErrorCase{"png_extra_compressed_data", "png-extra-compressed-data.png",
                  "Cannot load image. Extra compressed data found in PNG file."},
        ErrorCase{"png_holding_jpeg", "jpeg-data-named.png", "Cannot load image. Invalid or unexpected PNG image format."},
        ErrorCase{"png_over_the_side_limit", "png-100000-wide.png",
                  "Cannot load image. The PNG picture is larger than the viewer accepts."},
        ErrorCase{"tiff_t6", "tiff-g4-t6-9x6.tif",
                  "Cannot load image. The compression scheme is not supported for TIF/TIFF files."},
        ErrorCase{"tiff_transparency_mask", "tiff-photometric-mask.tif",
                  "Cannot load image. The color scheme is not supported for TIF/TIFF files."},
        ErrorCase{"tiff_jpeg_strip_size", "tiff-jpeg-strip-size.tif", "Improper JPEG strip/tile size."},
        ErrorCase{"tiff_jpeg_precision", "tiff-jpeg-precision-12.tif", "Improper JPEG data precision."},
        ErrorCase{"tiff_jpeg_component_count", "tiff-jpeg-component-count.tif", "Improper JPEG component count."},
        ErrorCase{"tiff_jpeg_sampling", "tiff-jpeg-sampling-1x2.tif", "Improper JPEG sampling factors."},
        ErrorCase{"tiff_jpeg_cut_short", "tiff-jpeg-cut-short.tif", "JPEG decompression error. Unexpected end of input."},
        ErrorCase{"tiff_damaged_deflate", "tiff-deflate-damaged.tif", "LZ77 decompression error."},
        ErrorCase{"gif_truncated", "gif-truncated-7x5.gif", "Cannot load image. Compression error found in GIF file."},
        ErrorCase{"bmp_truncated", "bmp-truncated-7x5.bmp", "Stream read error in BMP file."},
        ErrorCase{"bmp_over_the_pixel_limit", "bmp-60000x60000-declared.bmp",
                  "Cannot load image. The BMP picture is larger than the viewer accepts."}),
    [](const auto& info) { return std::string(info.param.name); });

// Data of another format under a reader's extension: most readers give an empty
// picture without a message (the viewer then shows nothing).
TEST(Formats, ForeignDataGivesAnEmptyPicture)
{
    for (const char* ext : {"bmp", "ico", "tif", "gif"}) {
        TFileFormatList list;
        list.RegisterStartupFormats();
        auto reader = list.CreateReader(ext);
        reader->LoadFromMemory(ReadBytes(Fixture("png-rgb-7x5.png")));
        EXPECT_TRUE(reader->Empty()) << ext;
    }
}

TEST(Formats, TiffFacts)
{
    const TExtensionEntry* fax = FileFormatList().FindExtension("FAX");
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(fax->readerClass, &kTIFFGraphicClass);

    auto cm = LoadPicture(Fixture("tiff-resolution-cm-7x5.tif"));
    EXPECT_DOUBLE_EQ(cm->ImageProperties().xResolution, 254.0);
    EXPECT_DOUBLE_EQ(cm->ImageProperties().yResolution, 254.0);

    auto lsb = LoadPicture(Fixture("tiff-fillorder2-9x6.tif"));
    EXPECT_TRUE(lsb->ImageProperties().options & ioReversed);
}

// An uncompressed tiled TIFF (little-endian, 8 bits a sample) of a known
// pattern: sample k of pixel (x, y) is (x * 4 + y * 5 + k * 60) mod 256.
std::vector<uint8_t> TiledTiff(uint32_t width, uint32_t height, uint32_t tile, uint16_t samples)
{
    std::vector<uint8_t> f;
    auto u16 = [&](uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t across = (width + tile - 1) / tile, down = (height + tile - 1) / tile;
    const uint32_t tileBytes = tile * tile * samples;
    const uint32_t tiles = across * down;
    const uint16_t entries = 11;
    const uint32_t ifd = 8, extra = ifd + 2 + entries * 12 + 4;
    const uint32_t bitsAt = extra, offsetsAt = bitsAt + 8, countsAt = offsetsAt + 4 * tiles, dataAt = countsAt + 4 * tiles;
    f.insert(f.end(), {'I', 'I', 42, 0});
    u32(ifd);
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(value), u16(0);
        else
            u32(value);
    };
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    if (samples == 1) entry(258, 3, 1, 8); else entry(258, 3, samples, bitsAt);
    entry(259, 3, 1, 1);                       // no compression
    entry(262, 3, 1, samples == 1 ? 1 : 2);    // black is zero, or RGB
    entry(277, 3, 1, samples);
    entry(284, 3, 1, 1);                       // samples interleaved
    entry(322, 4, 1, tile);
    entry(323, 4, 1, tile);
    entry(324, 4, tiles, tiles == 1 ? dataAt : offsetsAt);
    entry(325, 4, tiles, tiles == 1 ? tileBytes : countsAt);
    u32(0);
    for (int i = 0; i < 4; ++i) u16(8);
    for (uint32_t t = 0; t < tiles; ++t) u32(dataAt + t * tileBytes);
    for (uint32_t t = 0; t < tiles; ++t) u32(tileBytes);
    for (uint32_t ty = 0; ty < down; ++ty)
        for (uint32_t tx = 0; tx < across; ++tx)
            for (uint32_t y = ty * tile; y < (ty + 1) * tile; ++y)
                for (uint32_t x = tx * tile; x < (tx + 1) * tile; ++x)
                    for (uint32_t k = 0; k < samples; ++k) f.push_back(uint8_t(x * 4 + y * 5 + k * 60));
    return f;
}

struct TileCase {
    const char* name;
    uint32_t width, height, tile;
    uint16_t samples;
};

void PrintTo(const TileCase& c, std::ostream* os)
{
    *os << c.name;
}

class UncompressedTiles : public ::testing::TestWithParam<TileCase> {};

// Small tiles hold fewer bytes than libtiff's smallest read buffer; they
// must read as well as large ones.
TEST_P(UncompressedTiles, DecodeWhateverTheirSize)
{
    const TileCase& c = GetParam();
    auto reader = CreateTIFFGraphic();
    reader->LoadFromMemory(TiledTiff(c.width, c.height, c.tile, c.samples));
    const Bitmap& bmp = reader->bitmap();
    ASSERT_EQ(bmp.width(), c.width);
    ASSERT_EQ(bmp.height(), c.height);
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            const auto px = bmp.PixelRgba(x, y);
            for (uint32_t k = 0; k < 3; ++k)
                ASSERT_EQ(px[k], uint8_t(x * 4 + y * 5 + (c.samples == 1 ? 0 : k) * 60)) << x << "," << y << " " << k;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UncompressedTiles,
    ::testing::Values(TileCase{"rgb_16x16_tiles", 64, 48, 16, 3}, TileCase{"grey_16x16_tiles", 64, 48, 16, 1},
                      TileCase{"rgb_16x16_tiles_cut_at_the_edges", 40, 20, 16, 3},
                      TileCase{"rgb_32x32_tiles", 64, 48, 32, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Formats, IconStoredAsPng)
{
    auto ico = LoadPicture(Fixture("ico-png-256.ico"));
    ASSERT_EQ(ico->Width(), 256u);
    ASSERT_EQ(ico->Height(), 256u);
    EXPECT_EQ(ico->bitmap().format(), PixelFormat::Rgba32);
    const auto left = ico->bitmap().PixelRgba(0, 0);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[3], 255);
}

} // namespace
} // namespace telvarin::formats
