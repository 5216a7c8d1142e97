#include "editing/transform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace telvarin::editing {

namespace {

constexpr std::uint64_t kRatioScale = 10000;

// Square tiles of this many pixels keep the source rows and the target rows a
// 90-degree turn touches in the cache: a turn pixel by pixel across whole
// rows would fetch a cache line of the target for every pixel.
constexpr std::uint32_t kTile = 64;

inline void CopyPixel(std::uint8_t* dst, const std::uint8_t* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// target(tx, ty) := source(x, y) with tx = mapX(x, y), ty = mapY(x, y), tile by tile.
template <typename Map>
void TurnTiled(const RgbView& s, RgbImage& t, Map map)
{
    for (std::uint32_t y0 = 0; y0 < s.height; y0 += kTile) {
        const std::uint32_t y1 = std::min(s.height, y0 + kTile);
        for (std::uint32_t x0 = 0; x0 < s.width; x0 += kTile) {
            const std::uint32_t x1 = std::min(s.width, x0 + kTile);
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint8_t* src = s.row(y) + std::size_t{x0} * 3;
                for (std::uint32_t x = x0; x < x1; ++x, src += 3) {
                    const auto [tx, ty] = map(x, y);
                    CopyPixel(t.row(ty) + std::size_t{tx} * 3, src);
                }
            }
        }
    }
}

void MirrorRow(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width)
{
    const std::uint8_t* from = src + std::size_t{width} * 3;
    for (std::uint32_t x = 0; x < width; ++x) {
        from -= 3;
        CopyPixel(dst, from);
        dst += 3;
    }
}

// Source index under the centre of each of `count` target cells spread over
// `sourceCount` source cells.
std::vector<std::uint32_t> CentreMap(std::uint32_t count, std::uint32_t sourceCount)
{
    std::vector<std::uint32_t> map(count);
    for (std::uint32_t i = 0; i < count; ++i)
        map[i] = static_cast<std::uint32_t>((2 * std::uint64_t{i} + 1) * sourceCount / (2 * std::uint64_t{count}));
    return map;
}

} // namespace

RgbImage::RgbImage(std::uint32_t width, std::uint32_t height) : width_(width), height_(height)
{
    const std::uint64_t bytes = std::uint64_t{width} * height;  // both below 2^32: no overflow
    if (bytes > std::numeric_limits<std::size_t>::max() / 3 || bytes * 3 > pixels_.max_size())
        throw PictureTooLarge("picture too large to edit");
    pixels_.resize(static_cast<std::size_t>(bytes * 3));
}

RgbImage::RgbImage(std::uint32_t width, std::uint32_t height, formats::PixelBuffer&& packedRows)
    : width_(width), height_(height), pixels_(std::move(packedRows))
{
    if (pixels_.size() / 3 / std::max<std::size_t>(width, 1) < height) throw PictureTooLarge("rows missing");
}

std::uint64_t ShrinkRatio(std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t num = std::uint64_t{width} * kRatioScale;
    std::uint64_t q = num / height;
    const std::uint64_t twiceRest = 2 * (num % height);
    if (twiceRest > height || (twiceRest == height && (q & 1) != 0)) ++q;
    return q;
}

PictureSize TargetSize(TransformKind kind, std::uint32_t width, std::uint32_t height, std::uint32_t shrinkTo)
{
    switch (kind) {
    case TransformKind::RotateLeft:
    case TransformKind::RotateRight: return {height, width};
    case TransformKind::Rotate180:
    case TransformKind::FlipHorizontal:
    case TransformKind::FlipVertical: return {width, height};
    case TransformKind::Shrink: break;
    }
    if (width == 0 || height == 0 || shrinkTo == 0) throw PictureTooLarge("no picture to shrink");
    const std::uint64_t q = ShrinkRatio(width, height);
    PictureSize size;
    if (q >= kRatioScale) {
        size.width = shrinkTo;
        size.height = static_cast<std::uint32_t>(std::uint64_t{shrinkTo} * kRatioScale / q);
    } else {
        size.height = shrinkTo;
        size.width = static_cast<std::uint32_t>(std::uint64_t{shrinkTo} * q / kRatioScale);
    }
    // A sliver of a picture keeps one row or column rather than none.
    size.width = std::max<std::uint32_t>(size.width, 1);
    size.height = std::max<std::uint32_t>(size.height, 1);
    return size;
}

RgbImage Transform(const RgbView& s, TransformKind kind, std::uint32_t shrinkTo)
{
    const PictureSize size = TargetSize(kind, s.width, s.height, shrinkTo);
    RgbImage t(size.width, size.height);
    const std::uint32_t w = s.width, h = s.height;
    switch (kind) {
    case TransformKind::RotateLeft:
        TurnTiled(s, t, [w](std::uint32_t x, std::uint32_t y) { return std::pair{y, w - 1 - x}; });
        break;
    case TransformKind::RotateRight:
        TurnTiled(s, t, [h](std::uint32_t x, std::uint32_t y) { return std::pair{h - 1 - y, x}; });
        break;
    case TransformKind::Rotate180:
        for (std::uint32_t y = 0; y < h; ++y) MirrorRow(s.row(y), t.row(h - 1 - y), w);
        break;
    case TransformKind::FlipHorizontal:
        for (std::uint32_t y = 0; y < h; ++y) MirrorRow(s.row(y), t.row(y), w);
        break;
    case TransformKind::FlipVertical:
        for (std::uint32_t y = 0; y < h; ++y) std::memcpy(t.row(h - 1 - y), s.row(y), t.stride());
        break;
    case TransformKind::Shrink: {
        const std::vector<std::uint32_t> columns = CentreMap(size.width, w);
        const std::vector<std::uint32_t> rows = CentreMap(size.height, h);
        for (std::uint32_t ty = 0; ty < size.height; ++ty) {
            const std::uint8_t* src = s.row(rows[ty]);
            std::uint8_t* dst = t.row(ty);
            for (std::uint32_t tx = 0; tx < size.width; ++tx, dst += 3) CopyPixel(dst, src + std::size_t{columns[tx]} * 3);
        }
        break;
    }
    }
    return t;
}

} // namespace telvarin::editing
