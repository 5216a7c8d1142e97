#include "formats/bitmap.h"

#include "formats/limits.h"

namespace telvarin::formats {

uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed8: return 1;
    case PixelFormat::Rgb24: return 3;
    case PixelFormat::Rgba32: return 4;
    case PixelFormat::None: break;
    }
    return 0;
}

void Bitmap::Allocate(uint32_t width, uint32_t height, PixelFormat format, AllocationBudget& budget)
{
    Clear();
    if (width == 0 || height == 0 || format == PixelFormat::None) return;
    budget.CheckDimensions(width, height);
    const uint64_t stride = CheckedMul(width, BytesPerPixel(format), budget.formatName());
    const uint64_t bytes = budget.Reserve(stride, height);
    pixels_.assign(size_t(bytes), 0);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = size_t(stride);
}

void Bitmap::Clear()
{
    width_ = height_ = 0;
    format_ = PixelFormat::None;
    stride_ = 0;
    std::vector<uint8_t>().swap(pixels_);
    palette_.clear();
}

std::array<uint8_t, 4> Bitmap::PixelRgba(uint32_t x, uint32_t y) const
{
    const uint8_t* p = row(y) + size_t(x) * BytesPerPixel(format_);
    switch (format_) {
    case PixelFormat::Indexed8: {
        if (*p >= palette_.size()) return {0, 0, 0, 255};
        const PaletteEntry& e = palette_[*p];
        return {e.r, e.g, e.b, e.a};
    }
    case PixelFormat::Rgb24: return {p[0], p[1], p[2], 255};
    case PixelFormat::Rgba32: return {p[0], p[1], p[2], p[3]};
    case PixelFormat::None: break;
    }
    return {0, 0, 0, 0};
}

std::vector<uint8_t> Bitmap::ToRgb24() const
{
    std::vector<uint8_t> out;
    if (empty()) return out;
    if (format_ == PixelFormat::Rgb24) return pixels_;
    out.resize(size_t(width_) * height_ * 3);
    uint8_t* o = out.data();
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) {
            const auto c = PixelRgba(x, y);
            *o++ = c[0];
            *o++ = c[1];
            *o++ = c[2];
        }
    return out;
}

} // namespace telvarin::formats
