#include "formats/bitmap.h"

#include <cstring>
#include <new>

#include <sys/mman.h>

#include "formats/limits.h"

namespace telvarin::formats {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;

size_t MappedSize(size_t n)
{
    return (n + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

uint8_t* PixelAllocator::allocate(size_t n)
{
    if (n < kLargeBuffer) return static_cast<uint8_t*>(::operator new(n));
    // Over-map by one huge page, then give back the unaligned head and the tail.
    const size_t size = MappedSize(n);
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* base = static_cast<uint8_t*>(raw);
    const uintptr_t addr = reinterpret_cast<uintptr_t>(base);
    uint8_t* aligned = base + ((kHugePage - addr % kHugePage) % kHugePage);
    if (aligned > base) ::munmap(base, size_t(aligned - base));
    const size_t tail = size_t(base + size + kHugePage - (aligned + size));
    if (tail) ::munmap(aligned + size, tail);
    ::madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void PixelAllocator::deallocate(uint8_t* p, size_t n) noexcept
{
    if (n < kLargeBuffer)
        ::operator delete(p);
    else
        ::munmap(p, MappedSize(n));
}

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
    pixels_.resize(size_t(bytes));
    // Large buffers are fresh pages from the system, zero already.
    if (bytes < PixelAllocator::kLargeBuffer) std::memset(pixels_.data(), 0, size_t(bytes));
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
    PixelBuffer().swap(pixels_);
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

void Bitmap::RowToRgb24(uint32_t y, uint8_t* out) const
{
    if (format_ == PixelFormat::Rgb24) {
        std::memcpy(out, row(y), size_t(width_) * 3);
        return;
    }
    for (uint32_t x = 0; x < width_; ++x) {
        const auto c = PixelRgba(x, y);
        *out++ = c[0];
        *out++ = c[1];
        *out++ = c[2];
    }
}

std::vector<uint8_t> Bitmap::ToRgb24() const
{
    std::vector<uint8_t> out;
    if (empty()) return out;
    const size_t rowBytes = size_t(width_) * 3;
    out.resize(rowBytes * height_);
    for (uint32_t y = 0; y < height_; ++y) RowToRgb24(y, out.data() + y * rowBytes);
    return out;
}

} // namespace telvarin::formats
