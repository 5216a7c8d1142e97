// Writes the large pictures of the huge-picture figures without ever holding
// one whole: a JPEG written a row at a time, a TIFF a strip or a tile at a
// time (LZW with the horizontal predictor, as photo editors write them).
//
//   make_huge jpeg OUT WIDTH HEIGHT [QUALITY]
//   make_huge tiff-tiled OUT WIDTH HEIGHT
//   make_huge tiff-striped OUT WIDTH HEIGHT
//
// The picture: a smooth field of colours (every channel between 60 and 190),
// a grid of one black and one white pixel line every 64 pixels both ways,
// which only a full-size view shows as black next to white (a reduced one
// averages it to grey), and an orange block (255, 128, 0) over the top-left
// quarter, which shows where the fitted picture is on screen.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Pixel(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t* out) {
    if (x < w / 4 && y < h / 4) {
        out[0] = 255, out[1] = 128, out[2] = 0;
        return;
    }
    const uint32_t gx = x % 64, gy = y % 64;
    if (gx == 0 || gy == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    if (gx == 1 || gy == 1) {
        out[0] = out[1] = out[2] = 255;
        return;
    }
    const double fx = x / 1700.0, fy = y / 1300.0;
    out[0] = uint8_t(125 + 65 * std::sin(fx + 0.7 * std::cos(fy)));
    out[1] = uint8_t(125 + 65 * std::sin(fy * 1.3 + 0.5 * std::sin(fx * 0.7)));
    out[2] = uint8_t(125 + 65 * std::cos((fx + fy) * 0.6));
}

int WriteJpeg(const char* path, uint32_t w, uint32_t h, int quality) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) Pixel(x, y, w, h, &row[size_t(x) * 3]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0 ? 0 : 1;
}

int WriteTiff(const char* path, uint32_t w, uint32_t h, bool tiled) {
    TIFF* t = TIFFOpen(path, "w8");  // BigTIFF: a large picture may pass 4 GiB
    if (!t) return 1;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (tiled) {
        const uint32_t side = 256;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(t, TIFFTAG_TILELENGTH, side);
        std::vector<uint8_t> tile(size_t(side) * side * 3);
        for (uint32_t ty = 0; ty < h; ty += side)
            for (uint32_t tx = 0; tx < w; tx += side) {
                for (uint32_t y = 0; y < side; ++y)
                    for (uint32_t x = 0; x < side; ++x)
                        Pixel(std::min(tx + x, w - 1), std::min(ty + y, h - 1), w, h, &tile[(size_t(y) * side + x) * 3]);
                if (TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) < 0) return 1;
            }
    } else {
        const uint32_t rows = 16;
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
        std::vector<uint8_t> row(size_t(w) * 3);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) Pixel(x, y, w, h, &row[size_t(x) * 3]);
            if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return 1;
        }
    }
    TIFFClose(t);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_huge jpeg|tiff-tiled|tiff-striped OUT WIDTH HEIGHT [QUALITY]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const uint32_t w = uint32_t(std::strtoul(argv[3], nullptr, 10)), h = uint32_t(std::strtoul(argv[4], nullptr, 10));
    if (kind == "jpeg") return WriteJpeg(argv[2], w, h, argc > 5 ? std::atoi(argv[5]) : 85);
    if (kind == "tiff-tiled") return WriteTiff(argv[2], w, h, true);
    if (kind == "tiff-striped") return WriteTiff(argv[2], w, h, false);
    return 2;
}
