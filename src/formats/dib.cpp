#include "formats/dib.h"

#include <algorithm>
#include <cstring>

#include "formats/errors.h"

namespace telvarin::formats::dib {

namespace {

struct Field {
    uint32_t mask = 0, shift = 0, max = 0;
};

Field FieldOf(uint32_t mask)
{
    Field f;
    f.mask = mask;
    if (!mask) return f;
    while (!((mask >> f.shift) & 1)) ++f.shift;
    f.max = mask >> f.shift;
    return f;
}

uint8_t Extract(const Field& f, uint32_t v)
{
    if (!f.mask) return 0;
    const uint64_t x = (v & f.mask) >> f.shift;
    return uint8_t(x * 255 / f.max);
}

} // namespace

bool ReadHeader(Stream& stream, Header& h, bool iconHalfHeight)
{
    const size_t start = stream.position();
    if (stream.remaining() < 12) return false;
    h = Header{};
    h.headerSize = stream.U32LE();
    int64_t width, height;
    uint32_t planes, colorsUsed = 0;
    bool core = false;
    if (h.headerSize == 12) {
        core = true;
        width = stream.U16LE();
        height = int16_t(stream.U16LE());
        planes = stream.U16LE();
        h.bitCount = stream.U16LE();
    } else if (h.headerSize == 16 || h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 ||
               h.headerSize == 64 || h.headerSize == 108 || h.headerSize == 124) {
        width = int32_t(stream.U32LE());
        height = int32_t(stream.U32LE());
        planes = stream.U16LE();
        h.bitCount = stream.U16LE();
        if (h.headerSize >= 20) h.compression = stream.U32LE();
        if (h.headerSize >= 40) {
            stream.U32LE(); // image size
            h.xDpi = int32_t(stream.U32LE()) * 0.0254;
            h.yDpi = int32_t(stream.U32LE()) * 0.0254;
            colorsUsed = stream.U32LE();
            stream.U32LE(); // important colours
        }
        if (h.headerSize >= 52 && h.headerSize != 64) {
            for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i) h.masks[i] = stream.U32LE();
        }
        // The OS/2 2.x header (64 bytes) uses compression 3 for Huffman and 4 for
        // 24-bit RLE, which nothing writes any more.
        if (h.headerSize == 64 && h.compression >= kBitFields) return false;
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || planes != 1) return false;
    h.topDown = height < 0;
    const int64_t rows = height < 0 ? -height : height;
    h.width = uint32_t(width);
    h.height = uint32_t(iconHalfHeight ? rows / 2 : rows);
    if (h.height == 0) return false;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (h.compression != kRgb && !(h.compression == kRle8 && h.bitCount == 8) &&
            !(h.compression == kRle4 && h.bitCount == 4))
            return false;
        break;
    case 16:
    case 32:
        if (h.compression != kRgb && h.compression != kBitFields && h.compression != kAlphaBitFields) return false;
        break;
    default: return false;
    }
    if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown) return false;

    stream.Seek(start + h.headerSize);
    if ((h.compression == kBitFields || h.compression == kAlphaBitFields) && h.headerSize < 52) {
        for (int i = 0; i < (h.compression == kAlphaBitFields ? 4 : 3); ++i) h.masks[i] = stream.U32LE();
    }
    if (h.compression == kRgb && h.bitCount == 16) h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    if (h.compression == kRgb && h.bitCount == 32) h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;

    if (h.bitCount <= 8) {
        const uint32_t full = 1u << h.bitCount;
        uint32_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        const uint32_t entry = core ? 3 : 4;
        h.palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto b = stream.Read(entry);
            h.palette[i] = {b[2], b[1], b[0], 255};
        }
    }
    return true;
}

uint64_t StrideOf(const Header& h, std::string_view formatName)
{
    return (CheckedMul(h.width, h.bitCount, formatName) + 31) / 32 * 4;
}

namespace {

void DecodeRle(Stream& stream, const Header& h, Bitmap& bmp, const std::function<void(uint32_t)>& rowDone)
{
    // Rows are stored bottom-up; x, y count in stored order.
    uint32_t x = 0, y = 0;
    const bool four = h.compression == kRle4;
    auto put = [&](uint8_t index) {
        if (x < h.width && y < h.height) bmp.row(h.height - 1 - y)[x] = index;
        ++x;
    };
    while (y < h.height && !stream.atEnd()) {
        const uint8_t count = stream.U8();
        const uint8_t value = stream.U8();
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            rowDone(y);
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta
            const uint8_t dx = stream.U8(), dy = stream.U8();
            x += dx;
            for (uint32_t i = 0; i < dy && y < h.height; ++i) rowDone(++y);
            break;
        }
        default: { // absolute run of `value` pixels, padded to 16 bits
            const uint32_t n = value;
            const uint32_t bytes = four ? (n + 1) / 2 : n;
            auto data = stream.Read(bytes);
            for (uint32_t i = 0; i < n; ++i) put(four ? ((i & 1) ? data[i / 2] & 0x0F : data[i / 2] >> 4) : data[i]);
            if (bytes & 1) stream.Skip(1);
            break;
        }
        }
    }
}

} // namespace

void DecodePixels(Stream& stream, const Header& h, Bitmap& bmp, AllocationBudget& budget, TColorManager& cm,
                  const std::function<void(uint32_t)>& rowDone)
{
    const std::string_view name = budget.formatName();
    if (h.bitCount <= 8) {
        bmp.Allocate(h.width, h.height, PixelFormat::Indexed8, budget);
        bmp.palette() = h.palette;
        if (bmp.palette().empty()) bmp.palette() = TColorManager::GreyPalette(h.bitCount);
        if (h.compression == kRle8 || h.compression == kRle4) {
            DecodeRle(stream, h, bmp, rowDone);
            return;
        }
        cm.SetSourceColorScheme(ColorScheme::Indexed);
        cm.SetSourceBitsPerSample(h.bitCount);
        cm.SetSourceSamplesPerPixel(1);
        cm.SetSourceOptions(0);
        cm.SetTargetColorScheme(ColorScheme::Indexed);
    } else if (h.bitCount == 24) {
        bmp.Allocate(h.width, h.height, PixelFormat::Rgb24, budget);
        cm.SetSourceColorScheme(ColorScheme::BGR);
        cm.SetSourceBitsPerSample(8);
        cm.SetSourceSamplesPerPixel(3);
        cm.SetSourceOptions(0);
        cm.SetTargetColorScheme(ColorScheme::RGB);
    } else {
        bmp.Allocate(h.width, h.height, h.masks[3] ? PixelFormat::Rgba32 : PixelFormat::Rgb24, budget);
    }

    const uint64_t stride = StrideOf(h, name);
    const Field r = FieldOf(h.masks[0]), g = FieldOf(h.masks[1]), b = FieldOf(h.masks[2]), a = FieldOf(h.masks[3]);
    const uint32_t bpp = BytesPerPixel(bmp.format());
    for (uint32_t i = 0; i < h.height; ++i) {
        const uint8_t* src = stream.Read(stride).data();
        uint8_t* dst = bmp.row(h.topDown ? i : h.height - 1 - i);
        if (h.bitCount <= 8 || h.bitCount == 24) {
            cm.ConvertRow(src, dst, h.width);
        } else {
            for (uint32_t x = 0; x < h.width; ++x, dst += bpp) {
                const uint32_t v = h.bitCount == 16 ? uint32_t(src[2 * x] | (src[2 * x + 1] << 8))
                                                    : uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) |
                                                          (uint32_t(src[4 * x + 2]) << 16) |
                                                          (uint32_t(src[4 * x + 3]) << 24);
                dst[0] = Extract(r, v);
                dst[1] = Extract(g, v);
                dst[2] = Extract(b, v);
                if (bpp == 4) dst[3] = Extract(a, v);
            }
        }
        rowDone(i + 1);
    }
}

} // namespace telvarin::formats::dib
