#pragma once
// The plain bitmap every reader decodes into. Rows are stored top-down with no
// padding (stride = width * bytes per pixel). Not thread-safe; owned by one reader
// or handed over to the caller with TGraphicExGraphic::TakeBitmap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace telvarin::formats {

class AllocationBudget;

// Allocator of pixel memory. Large buffers (kLargeBuffer bytes and more) are
// mapped straight from the system, 2 MiB aligned and marked for huge pages: a
// 24-megapixel picture then costs a few dozen page faults instead of eighteen
// thousand, and the pages arrive zeroed, so they are not cleared twice. Elements
// are not initialised by the container (Bitmap clears small buffers itself).
struct PixelAllocator {
    using value_type = uint8_t;
    static constexpr size_t kLargeBuffer = size_t(4) << 20;

    template <class U>
    struct rebind {
        static_assert(sizeof(U) == 1, "pixel memory holds bytes");
        using other = PixelAllocator;
    };
    uint8_t* allocate(size_t n);
    void deallocate(uint8_t* p, size_t n) noexcept;
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U; // default-initialised: no clearing
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelBuffer = std::vector<uint8_t, PixelAllocator>;

enum class PixelFormat {
    None,     // empty bitmap
    Indexed8, // one byte per pixel: an index into palette (up to 256 entries)
    Rgb24,    // R, G, B bytes
    Rgba32,   // R, G, B, A bytes; straight (not premultiplied) alpha, 255 = opaque
};

// Bytes per pixel of a format (0 for None).
uint32_t BytesPerPixel(PixelFormat format);

struct PaletteEntry {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

class Bitmap {
public:
    Bitmap() = default;

    // Allocates a zeroed width x height bitmap, the bytes counted in budget (which
    // throws EPictureTooLarge beyond the limits). A zero side gives an empty bitmap.
    void Allocate(uint32_t width, uint32_t height, PixelFormat format, AllocationBudget& budget);
    void Clear();

    bool empty() const { return width_ == 0 || height_ == 0; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    PixelFormat format() const { return format_; }
    size_t stride() const { return stride_; }

    uint8_t* row(uint32_t y) { return pixels_.data() + size_t(y) * stride_; }
    const uint8_t* row(uint32_t y) const { return pixels_.data() + size_t(y) * stride_; }
    PixelBuffer& pixels() { return pixels_; }
    const PixelBuffer& pixels() const { return pixels_; }

    // Indexed8 only; indices past the end of the palette read as black.
    std::vector<PaletteEntry>& palette() { return palette_; }
    const std::vector<PaletteEntry>& palette() const { return palette_; }

    // The colour of one pixel as R, G, B, A whatever the format.
    std::array<uint8_t, 4> PixelRgba(uint32_t x, uint32_t y) const;

    // Row y as tightly packed R, G, B (alpha dropped, palette applied) into
    // out, which holds width() * 3 bytes: a picture is converted a row at a
    // time without a second copy of the whole.
    void RowToRgb24(uint32_t y, uint8_t* out) const;

    // The whole picture as tightly packed R, G, B (alpha dropped, palette applied).
    std::vector<uint8_t> ToRgb24() const;

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PixelFormat format_ = PixelFormat::None;
    size_t stride_ = 0;
    PixelBuffer pixels_;
    std::vector<PaletteEntry> palette_;
};

} // namespace telvarin::formats
