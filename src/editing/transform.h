#pragma once
// The geometric edits of a picture: rotations by 90 degrees either way and by
// 180, mirrors, and the shrink to a largest side, on 24-bit RGB pixels.
//
// Pixel mapping, for a source W x H and every source pixel (x, y):
//   RotateLeft      target(y, W-1-x)        H wide, W high
//   RotateRight     target(H-1-y, x)        H wide, W high
//   Rotate180       target(W-1-x, H-1-y)
//   FlipHorizontal  target(W-1-x, y)
//   FlipVertical    target(x, H-1-y)
//   Shrink          nearest neighbour: whole rows and columns are dropped,
//                   nothing is averaged; target pixel (tx, ty) takes the
//                   source pixel under its centre, column (2tx+1)W / 2tw
//                   and row (2ty+1)H / 2th (integer division).
// The three colour bytes of a pixel are copied unchanged.
//
// Plain C++; pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "formats/bitmap.h"

namespace telvarin::editing {

enum class TransformKind {
    RotateLeft,      // 90 degrees counter-clockwise
    RotateRight,     // 90 degrees clockwise
    Rotate180,
    FlipHorizontal,  // left and right exchanged
    FlipVertical,    // top and bottom exchanged
    Shrink,          // largest side to the configured size
};

// A picture too large for the memory its edit needs (a size that does not
// fit the address space, or a side of 0 where one is needed).
class PictureTooLarge : public std::length_error {
public:
    using std::length_error::length_error;
};

struct PictureSize {
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The shrink's ratio figure q = W / H x 10000 rounded to the nearest integer,
// ties to the even one, computed exactly (no floating point). H > 0.
std::uint64_t ShrinkRatio(std::uint32_t width, std::uint32_t height);

// The target size of a transform of a width x height picture; shrinkTo is
// the largest side of the shrink (the other kinds ignore it). The shrink:
// q >= 10000 (landscape or square): shrinkTo wide, trunc(shrinkTo / q x 10000)
// high; otherwise shrinkTo high, trunc(shrinkTo x q / 10000) wide. A side
// that would come out 0 is 1.
PictureSize TargetSize(TransformKind kind, std::uint32_t width, std::uint32_t height, std::uint32_t shrinkTo);

// Read-only 24-bit RGB pixels: `height` rows of `width` R, G, B triples,
// `stride` bytes apart.
struct RgbView {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    std::uint32_t width = 0, height = 0;
    const std::uint8_t* row(std::uint32_t y) const { return data + std::size_t{y} * stride; }
};

// 24-bit RGB pixels owned, rows packed (stride = width x 3). The memory is
// not cleared when allocated: every byte is written by whoever fills it.
class RgbImage {
public:
    RgbImage() = default;
    // Throws PictureTooLarge when width x height x 3 does not fit.
    RgbImage(std::uint32_t width, std::uint32_t height);
    // Takes over packed rows already filled (a decoder's buffer).
    RgbImage(std::uint32_t width, std::uint32_t height, formats::PixelBuffer&& packedRows);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::size_t stride() const { return std::size_t{width_} * 3; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* row(std::uint32_t y) { return pixels_.data() + std::size_t{y} * stride(); }
    const std::uint8_t* row(std::uint32_t y) const { return pixels_.data() + std::size_t{y} * stride(); }
    RgbView view() const { return {pixels_.data(), stride(), width_, height_}; }
    formats::PixelBuffer& pixels() { return pixels_; }

private:
    std::uint32_t width_ = 0, height_ = 0;
    formats::PixelBuffer pixels_;
};

// Room after each target row that lets a quarter turn store whole words.
inline constexpr std::size_t kTurnSlack = 4;

// The rows of a transformed picture, made on request: an encoder takes them
// a few at a time, so that a picture is turned and encoded without a second
// picture-sized buffer. The source must outlive it.
class TransformRows {
public:
    TransformRows(const RgbView& source, TransformKind kind, std::uint32_t shrinkTo);

    PictureSize size() const { return size_; }
    // Writes target rows [first, first + count) into `rows`, `stride` bytes
    // apart, each size().width x 3 bytes. first + count <= size().height.
    // Where the stride leaves kTurnSlack bytes after each row, a quarter turn
    // may write there (and takes a faster way).
    void Fill(std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride) const;

private:
    RgbView source_;
    TransformKind kind_;
    PictureSize size_;
    std::vector<std::uint32_t> columns_, rows_;  // the shrink's source columns and rows
};

// The transformed picture. Throws PictureTooLarge when the target does not
// fit in memory.
RgbImage Transform(const RgbView& source, TransformKind kind, std::uint32_t shrinkTo);

} // namespace telvarin::editing
