#pragma once
// Device-independent bitmap decoding shared by the BMP/RLE/DIB and ICO readers:
// the info header (core, 40-byte and the later versions), masks, palette, and the
// pixel data (1, 4, 8, 16, 24 and 32 bits; uncompressed, RLE8, RLE4, bit fields).

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/bitmap.h"
#include "formats/color_manager.h"
#include "formats/limits.h"
#include "formats/stream.h"

namespace telvarin::formats::dib {

inline constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

struct Header {
    uint32_t headerSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;   // rows of the picture (for icons: half the stored height)
    bool topDown = false;  // rows stored top row first
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha (bit fields)
    double xDpi = 0, yDpi = 0;
    std::vector<PaletteEntry> palette;
};

// Reads the info header, masks and palette at the stream's position. Returns false
// when the bytes are not a header this decoder knows; the stream read error on a
// short header. iconHalfHeight: the stored height counts the XOR and AND bitmaps.
bool ReadHeader(Stream& stream, Header& header, bool iconHalfHeight);

// Bytes of one stored row (padded to 32 bits), checked against the limits.
uint64_t StrideOf(const Header& header, std::string_view formatName);

// Decodes the pixel data at the stream's position into bitmap (Indexed8 for up to
// 8 bits, Rgba32 for bit fields with alpha, Rgb24 otherwise). rowDone(n) is called
// after each row with the count of rows done.
void DecodePixels(Stream& stream, const Header& header, Bitmap& bitmap, AllocationBudget& budget,
                  TColorManager& colorManager, const std::function<void(uint32_t)>& rowDone);

} // namespace telvarin::formats::dib
