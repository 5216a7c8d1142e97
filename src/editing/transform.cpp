#include "editing/transform.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace telvarin::editing {

namespace {

constexpr std::uint64_t kRatioScale = 10000;

// A 90-degree turn fills this many target rows per pass over the source:
// each source row then gives a run of 16 pixels, and the source rows a pass
// touches stay in the cache for the next pass.
constexpr std::uint32_t kStrip = 16;

inline void CopyPixel(std::uint8_t* dst, const std::uint8_t* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// Target rows [first, first + count) of a quarter turn, pixel by pixel:
// source columns first and right of it read from the bottom up (clockwise),
// or w - 1 - first and left of it from the top down.
void TurnExactly(const RgbView& s, bool right, std::uint32_t first, std::uint32_t count, std::uint8_t* rows,
                 std::size_t stride)
{
    const std::uint32_t h = s.height;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* dst = rows + std::size_t{right ? h - 1 - y : y} * 3;
        if (right) {
            const std::uint8_t* src = s.row(y) + std::size_t{first} * 3;
            for (std::uint32_t i = 0; i < count; ++i, src += 3, dst += stride) CopyPixel(dst, src);
        } else {
            const std::uint8_t* src = s.row(y) + std::size_t{s.width - 1 - first} * 3;
            for (std::uint32_t i = 0; i < count; ++i, src -= 3, dst += stride) CopyPixel(dst, src);
        }
    }
}

// Four pixels of four source rows as the 12 bytes of a target row: each is
// read as four bytes (the fourth is the next pixel's) and the group stored as
// 16 bytes, the last four of which the next group overwrites. Reads and
// stores stay whole words instead of single bytes.
inline void StoreFour(std::uint8_t* dst, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                      const std::uint8_t* d)
{
    std::uint32_t pa, pb, pc, pd;
    std::memcpy(&pa, a, 4);
    std::memcpy(&pb, b, 4);
    std::memcpy(&pc, c, 4);
    std::memcpy(&pd, d, 4);
    const std::uint64_t lo = (pa & 0xFFFFFFu) | std::uint64_t{pb & 0xFFFFFFu} << 24 | std::uint64_t{pc} << 48;
    const std::uint64_t hi = ((pc >> 16) & 0xFFu) | std::uint64_t{pd & 0xFFFFFFu} << 8;
    std::memcpy(dst, &lo, 8);
    std::memcpy(dst + 8, &hi, 8);
}

// Target rows [first, first + count) of a clockwise turn, into rows with room
// for kTurnSlack bytes after each; no source column read is the last one.
// Groups of four source rows go from the bottom up, so that the target is
// written from left to right and each group's spare bytes are overwritten.
void TurnRightFast(const RgbView& s, std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride)
{
    if (count == 0) return;
    const std::uint32_t h = s.height, grouped = h & ~3u;
    const std::size_t column = std::size_t{first} * 3;
    for (std::uint32_t y = h; y-- > grouped;) {
        const std::uint8_t* src = s.row(y) + column;
        std::uint8_t* dst = rows + std::size_t{h - 1 - y} * 3;
        for (std::uint32_t i = 0; i < count; ++i, src += 3, dst += stride) CopyPixel(dst, src);
    }
    for (std::uint32_t y = grouped; y >= 4;) {
        y -= 4;
        const std::uint8_t *p0 = s.row(y) + column, *p1 = s.row(y + 1) + column, *p2 = s.row(y + 2) + column,
                           *p3 = s.row(y + 3) + column;
        std::uint8_t* dst = rows + std::size_t{h - 4 - y} * 3;
        for (std::uint32_t i = 0; i < count; ++i, p0 += 3, p1 += 3, p2 += 3, p3 += 3, dst += stride)
            StoreFour(dst, p3, p2, p1, p0);
    }
}

// The same for a counter-clockwise turn: groups from the top down, target
// rows [first, first + count) being source columns w - 1 - first and left.
void TurnLeftFast(const RgbView& s, std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride)
{
    if (count == 0) return;
    const std::uint32_t h = s.height, grouped = h & ~3u;
    const std::size_t column = std::size_t{s.width - 1 - first} * 3;
    for (std::uint32_t y = 0; y < grouped; y += 4) {
        const std::uint8_t *p0 = s.row(y) + column, *p1 = s.row(y + 1) + column, *p2 = s.row(y + 2) + column,
                           *p3 = s.row(y + 3) + column;
        std::uint8_t* dst = rows + std::size_t{y} * 3;
        for (std::uint32_t i = 0; i < count; ++i, p0 -= 3, p1 -= 3, p2 -= 3, p3 -= 3, dst += stride)
            StoreFour(dst, p0, p1, p2, p3);
    }
    for (std::uint32_t y = grouped; y < h; ++y) {
        const std::uint8_t* src = s.row(y) + column;
        std::uint8_t* dst = rows + std::size_t{y} * 3;
        for (std::uint32_t i = 0; i < count; ++i, src -= 3, dst += stride) CopyPixel(dst, src);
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

TransformRows::TransformRows(const RgbView& source, TransformKind kind, std::uint32_t shrinkTo)
    : source_(source), kind_(kind), size_(TargetSize(kind, source.width, source.height, shrinkTo))
{
    if (kind == TransformKind::Shrink) {
        columns_ = CentreMap(size_.width, source.width);
        rows_ = CentreMap(size_.height, source.height);
    }
}

void TransformRows::Fill(std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride) const
{
    const RgbView& s = source_;
    const std::uint32_t w = s.width, h = s.height;
    switch (kind_) {
    case TransformKind::RotateRight:
    case TransformKind::RotateLeft: {
        // A row whose source column is the last one is copied pixel by
        // pixel: the four-byte reads of the fast turn would pass the end of
        // the source row there.
        const bool right = kind_ == TransformKind::RotateRight;
        const bool roomAfterRows = stride >= std::size_t{h} * 3 + kTurnSlack;
        std::uint32_t fastFirst = first, fastCount = roomAfterRows ? count : 0;
        if (fastCount > 0 && right && first + count == w) --fastCount;
        if (fastCount > 0 && !right && first == 0) ++fastFirst, --fastCount;
        std::uint8_t* fastRows = rows + std::size_t{fastFirst - first} * stride;
        if (right) TurnRightFast(s, fastFirst, fastCount, fastRows, stride);
        else TurnLeftFast(s, fastFirst, fastCount, fastRows, stride);
        if (fastCount == 0) {
            TurnExactly(s, right, first, count, rows, stride);
        } else if (fastFirst > first) {
            TurnExactly(s, right, first, 1, rows, stride);
        } else if (fastCount < count) {
            TurnExactly(s, right, first + fastCount, 1, rows + std::size_t{fastCount} * stride, stride);
        }
        break;
    }
    case TransformKind::Rotate180:
        for (std::uint32_t i = 0; i < count; ++i) MirrorRow(s.row(h - 1 - (first + i)), rows + i * stride, w);
        break;
    case TransformKind::FlipHorizontal:
        for (std::uint32_t i = 0; i < count; ++i) MirrorRow(s.row(first + i), rows + i * stride, w);
        break;
    case TransformKind::FlipVertical:
        for (std::uint32_t i = 0; i < count; ++i) std::memcpy(rows + i * stride, s.row(h - 1 - (first + i)), std::size_t{w} * 3);
        break;
    case TransformKind::Shrink:
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* src = s.row(rows_[first + i]);
            std::uint8_t* dst = rows + i * stride;
            for (std::uint32_t x = 0; x < size_.width; ++x, dst += 3) CopyPixel(dst, src + std::size_t{columns_[x]} * 3);
        }
        break;
    }
}

RgbImage Transform(const RgbView& source, TransformKind kind, std::uint32_t shrinkTo)
{
    const TransformRows rows(source, kind, shrinkTo);
    RgbImage t(rows.size().width, rows.size().height);
    for (std::uint32_t y = 0; y < t.height(); y += kStrip)
        rows.Fill(y, std::min(kStrip, t.height() - y), t.row(y), t.stride());
    return t;
}

} // namespace telvarin::editing
