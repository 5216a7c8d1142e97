#pragma once
// Byte-level helpers shared by the readers of this folder that parse their own
// formats (Targa, PCX, SGI, PSD, Netpbm, Autodesk, Photo CD, CUT, RLA, PSP):
// a bounds-checked cursor over the file's bytes, the run-length decoders, and the
// size checks done before any pixel buffer is allocated.
//
// Everything here works on bytes already in memory; no call reads past the end
// of the span it was given. Failures throw the contract's errors (errors.h).
// Not thread-safe per object; separate objects may be used from separate threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "formats/bitmap.h"
#include "formats/limits.h"

namespace telvarin::formats::support {

// Each throws the contract's error with the fixed text; %s is the short name.
[[noreturn]] void failInvalid(const char* shortName);       // EInvalidGraphic, invalid or unexpected format
[[noreturn]] void failReadError(const char* shortName);     // EInvalidGraphic, stream read error
[[noreturn]] void failUnsupported(std::string_view what, const char* shortName);   // EInvalidGraphic
[[noreturn]] void failColorFormat(const char* shortName);   // EInvalidGraphic, invalid color format
[[noreturn]] void failCompression(std::string_view message); // EGraphicCompression

// Bounds-checked reader over a byte span. Every read past the end throws the
// read error of the format named at construction.
class ByteCursor {
public:
    ByteCursor(std::span<const uint8_t> bytes, const char* shortName)
        : bytes_(bytes), shortName_(shortName) {}

    size_t position() const { return pos_; }
    size_t size() const { return bytes_.size(); }
    size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    const char* shortName() const { return shortName_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // Moves to an absolute offset; an offset beyond the end is a read error.
    void seek(uint64_t offset);
    void skip(uint64_t count);

    uint8_t u8();
    uint16_t le16();
    uint32_t le32();
    uint16_t be16();
    uint32_t be32();
    int32_t leS32() { return static_cast<int32_t>(le32()); }
    double leDouble();

    // Throws the read error unless at least `count` bytes remain: a length a
    // header declares is checked against the file before anything is
    // allocated for it.
    void require(uint64_t count) { need(count); }

    // The next `count` bytes, which must all be present.
    std::span<const uint8_t> take(uint64_t count);

private:
    void need(uint64_t count);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    const char* shortName_;
};

// a * b * c without wrapping: the largest value on overflow (such a count
// of bytes is never present, so the check that uses it fails as it should).
inline uint64_t product(uint64_t a, uint64_t b, uint64_t c = 1)
{
    uint64_t ab = 0, abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return UINT64_MAX;
    return abc;
}

inline uint64_t ceilDiv(uint64_t a, uint64_t b) { return a / b + (a % b != 0); }

// PackBits (Apple, also used by PSD and TIFF): a signed count byte n;
// 0..127 copies the next n+1 bytes, -1..-127 repeats the next byte -n+1 times,
// -128 is a no-op. Fills `out` exactly; throws the read error when the input
// ends first. Surplus output of the last run is dropped.
void unpackBits(ByteCursor& in, std::span<uint8_t> out);

// Colour layout of the stored samples, as read from a header.
enum class Scheme { Unknown, Indexed, Grey, GreyAlpha, Rgb, Rgba, Cmyk, Cmyka, Lab, YCbCr };
// Compression of the stored samples.
enum class Packing { None, RunLength, PackBits, Lz77, Other };

// Header facts of a picture, before its pixels are decoded.
struct HeaderFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerPixel = 0;
    uint32_t bitsPerPixel = 0;
    Scheme scheme = Scheme::Unknown;
    Packing packing = Packing::None;
    double xResolution = 0;   // dots per inch, 0 when the file gives none
    double yResolution = 0;
    bool bottomUp = false;
};

// The facts of a picture stored as samplesPerPixel samples of bitsPerSample
// bits each (bitsPerPixel is their product); no resolution, top-down.
HeaderFacts sampleFacts(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t samplesPerPixel,
                        Scheme scheme, Packing packing = Packing::None);

// 256 colours as R, G, B.
using Palette256 = std::array<std::array<uint8_t, 3>, 256>;

// Index i is grey level i: how an indexed picture shows when its file gives no
// palette.
Palette256 greyPalette();

// Stage of a decode, reported with a percentage.
enum class Stage { Preparing, LoadingData, Upsampling, Transferring };

// What a decoding core works with: the bitmap it fills (always Rgba32), the
// allocation budget every buffer is counted in, and where progress goes.
class DecodeContext {
public:
    using ProgressFn = std::function<void(Stage, int percent)>;
    DecodeContext(Bitmap& bitmap, AllocationBudget& budget, ProgressFn progress = {})
        : bitmap_(bitmap), budget_(budget), progress_(std::move(progress)) {}

    Bitmap& bitmap() { return bitmap_; }
    AllocationBudget& budget() { return budget_; }
    void report(Stage stage, int percent)
    {
        if (progress_) progress_(stage, percent);
    }
    // Reserves a working buffer of a * b * c bytes (multiplied in 64 bits) and
    // returns its size; throws EPictureTooLarge beyond the limits.
    size_t buffer(uint64_t a, uint64_t b, uint64_t c = 1);

private:
    Bitmap& bitmap_;
    AllocationBudget& budget_;
    ProgressFn progress_;
};

inline void report(DecodeContext& ctx, Stage stage, int percent)
{
    ctx.report(stage, percent);
}

// Reports "Transferring" as rows are done, once per whole percent.
class RowReporter {
public:
    RowReporter(DecodeContext& ctx, uint32_t totalRows) : ctx_(ctx), total_(totalRows) {}
    void rowsDone(uint32_t done)
    {
        if (total_ == 0) return;
        int percent = static_cast<int>(uint64_t(done) * 100 / total_);
        if (percent != last_) {
            last_ = percent;
            ctx_.report(Stage::Transferring, percent);
        }
    }

private:
    DecodeContext& ctx_;
    uint32_t total_;
    int last_ = -1;
};

// The picture a core fills: the context's bitmap as 8-bit RGBA, top-down.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    Bitmap* bitmap = nullptr;

    uint8_t* row(uint32_t y) { return bitmap->row(y); }
};

// Allocates the context's bitmap (Rgba32, counted in the budget) for a
// width x height picture; a zero side is the format's invalid-format error.
void allocate(DecodeContext& ctx, RgbaImage& image, uint32_t width, uint32_t height, const char* shortName);

// Scales a sample of 0..maxValue to 8 bits, rounding to nearest.
inline uint8_t scaleTo8(uint32_t value, uint32_t maxValue)
{
    if (maxValue == 0) return 0;
    if (value > maxValue) value = maxValue;
    return static_cast<uint8_t>((uint64_t(value) * 255 + maxValue / 2) / maxValue);
}

}  // namespace telvarin::formats::support
