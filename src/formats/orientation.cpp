#include "formats/orientation.h"

#include <algorithm>
#include <cstring>

namespace telvarin::formats {

PixelPosition OrientedPosition(uint32_t x, uint32_t y, uint32_t width, uint32_t height, Orientation orientation)
{
    const uint32_t rx = width - 1 - x, by = height - 1 - y;
    switch (orientation) {
    case Orientation::TopLeft: return {x, y};
    case Orientation::TopRight: return {rx, y};
    case Orientation::BottomRight: return {rx, by};
    case Orientation::BottomLeft: return {x, by};
    case Orientation::LeftTop: return {y, x};
    case Orientation::RightTop: return {by, x};
    case Orientation::RightBottom: return {by, rx};
    case Orientation::LeftBottom: return {y, rx};
    }
    return {x, y};
}

namespace {

void MirrorRows(Bitmap& b)
{
    const size_t bpp = BytesPerPixel(b.format());
    uint8_t tmp[4];
    for (uint32_t y = 0; y < b.height(); ++y) {
        uint8_t* row = b.row(y);
        for (uint32_t l = 0, r = b.width() - 1; l < r; ++l, --r) {
            std::memcpy(tmp, row + l * bpp, bpp);
            std::memcpy(row + l * bpp, row + r * bpp, bpp);
            std::memcpy(row + r * bpp, tmp, bpp);
        }
    }
}

void FlipRows(Bitmap& b)
{
    for (uint32_t t = 0, d = b.height() - 1; t < d; ++t, --d)
        std::swap_ranges(b.row(t), b.row(t) + b.stride(), b.row(d));
}

// The four orientations that swap sides, through a second buffer. Works in
// bands of source rows so that the reads stay in the cache.
Bitmap Transposed(const Bitmap& src, Orientation orientation, AllocationBudget& budget)
{
    Bitmap out;
    out.Allocate(src.height(), src.width(), src.format(), budget);
    out.palette() = src.palette();
    const size_t bpp = BytesPerPixel(src.format());
    const uint32_t w = src.width(), h = src.height();
    constexpr uint32_t kBand = 32;
    for (uint32_t y0 = 0; y0 < h; y0 += kBand) {
        const uint32_t y1 = std::min(h, y0 + kBand);
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t y = y0; y < y1; ++y) {
                const PixelPosition p = OrientedPosition(x, y, w, h, orientation);
                std::memcpy(out.row(p.y) + size_t(p.x) * bpp, src.row(y) + size_t(x) * bpp, bpp);
            }
    }
    return out;
}

} // namespace

Bitmap Orient(Bitmap&& bitmap, Orientation orientation, AllocationBudget& budget)
{
    if (bitmap.empty()) return std::move(bitmap);
    switch (orientation) {
    case Orientation::TopLeft: break;
    case Orientation::TopRight: MirrorRows(bitmap); break;
    case Orientation::BottomLeft: FlipRows(bitmap); break;
    case Orientation::BottomRight:
        MirrorRows(bitmap);
        FlipRows(bitmap);
        break;
    case Orientation::LeftTop:
    case Orientation::RightTop:
    case Orientation::RightBottom:
    case Orientation::LeftBottom: {
        Bitmap turned = Transposed(bitmap, orientation, budget);
        bitmap.Clear();
        return turned;
    }
    }
    return std::move(bitmap);
}

Orientation OrientationOfHeifTransform(int angle, int mirror)
{
    // Rows: anticlockwise quarter turns 0..3; columns: no mirror, top-bottom, left-right.
    static constexpr Orientation kTable[4][3] = {
        {Orientation::TopLeft, Orientation::BottomLeft, Orientation::TopRight},
        {Orientation::LeftBottom, Orientation::LeftTop, Orientation::RightBottom},
        {Orientation::BottomRight, Orientation::TopRight, Orientation::BottomLeft},
        {Orientation::RightTop, Orientation::RightBottom, Orientation::LeftTop},
    };
    const int a = ((angle % 4) + 4) % 4;
    const int m = mirror == 0 ? 1 : mirror == 1 ? 2 : 0;
    return kTable[a][m];
}

} // namespace telvarin::formats
