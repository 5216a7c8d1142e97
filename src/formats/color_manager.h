#pragma once
// TColorManager converts rows of source samples (as a file stores them) into rows
// of the bitmap's pixel format. Configure the source and target, then call
// ConvertRow per row; the configuration is checked (and tables built) on the first
// conversion after a change, raising EColorConversionError with the fixed texts.
// One object per decode; not thread-safe.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/bitmap.h"

namespace telvarin::formats {

enum class ColorScheme {
    Unknown,
    Indexed,   // palette indices, 1 sample
    Grey,      // 1 sample
    GreyAlpha, // grey + alpha, 2 samples
    RGB,       // 3 samples
    RGBA,      // 4 samples, straight alpha
    BGR,       // 3 samples, stored blue first (BMP, TGA)
    BGRA,      // 4 samples, stored blue first
    CMYK,      // 4 samples, 0 = no ink
    CIELab,    // 3 samples: L* 0..100 scaled to the sample range, a* and b* signed
    YCbCr,     // 3 samples, Cb and Cr centred on the middle of the range
    PhotoYCC,  // 3 samples, Kodak Photo CD
};

// Samples per pixel that a scheme needs (0 for Unknown).
uint32_t SamplesOf(ColorScheme scheme);

// Source options (flags).
enum ConversionOption : uint32_t {
    coApplyGamma = 1u << 0,   // apply the gamma set with SetGamma to colour samples
    coNeedByteSwap = 1u << 1, // 16-bit samples are big-endian (default little-endian)
    coMinIsWhite = 1u << 2,   // grey: 0 is white
    coInvertedCMYK = 1u << 3, // CMYK samples are stored inverted (Adobe JPEG)
    coLabUnsigned = 1u << 4,  // CIELab a* and b* are stored offset by half the range
};

class TColorManager {
public:
    void SetSourceColorScheme(ColorScheme scheme) { source_ = scheme; dirty_ = true; }
    void SetSourceBitsPerSample(uint32_t bits) { bits_ = bits; dirty_ = true; }
    void SetSourceSamplesPerPixel(uint32_t samples) { samples_ = samples; dirty_ = true; }
    void SetSourceOptions(uint32_t options) { options_ = options; dirty_ = true; }
    // Target: Indexed (8-bit indices), RGB (24-bit) or RGBA (32-bit). Unknown (the
    // default) picks from the source: Indexed for Indexed, RGBA for schemes with
    // alpha, RGB otherwise.
    void SetTargetColorScheme(ColorScheme scheme) { target_ = scheme; dirty_ = true; }

    ColorScheme sourceScheme() const { return source_; }
    uint32_t sourceBitsPerSample() const { return bits_; }
    uint32_t sourceSamplesPerPixel() const { return samples_; }
    uint32_t sourceOptions() const { return options_; }

    // Gamma correction: out = in ^ (1 / (mainGamma * displayGamma)) on 0..1,
    // applied when coApplyGamma is set. A file gamma of 1/2.2 with display 2.2 leaves
    // samples unchanged.
    void SetGamma(double mainGamma, double displayGamma = 2.2);

    // YCbCr luma coefficients (red, green, blue; 0.299, 0.587, 0.114 by default)
    // and subsampling. Throws EColorConversionError when a subsampling value is not
    // 1, 2 or 4, or vertical > horizontal.
    void SetYCbCrParameters(const std::array<float, 3>& coefficients, uint32_t horizontal, uint32_t vertical);
    uint32_t horizontalSubsampling() const { return hSub_; }
    uint32_t verticalSubsampling() const { return vSub_; }

    // Checks the configuration; throws EColorConversionError. Called by the
    // conversions; callers may call it early to fail before allocating.
    void Prepare();

    // The bitmap format that rows convert to (Prepare first).
    PixelFormat TargetPixelFormat();

    // Converts count pixels. planes holds one pointer for interleaved samples, or
    // one per sample for planar data. For YCbCr with horizontal subsampling in
    // planar form, the Cb and Cr planes hold one sample per hSub pixels (vertical
    // subsampling: the caller passes the same chroma rows for vSub luma rows).
    // Samples of 1, 2 or 4 bits are packed most significant bit first.
    void ConvertRow(std::span<const uint8_t* const> planes, uint8_t* target, uint32_t count);
    // Interleaved convenience.
    void ConvertRow(const uint8_t* source, uint8_t* target, uint32_t count);

    // Converts one band of TIFF-packed YCbCr data (8-bit samples): blocks of hSub x
    // vSub luma samples followed by one Cb and one Cr, covering width pixels and
    // rows (<= vSub) rows. targetRows[i] receives row i of the band.
    void ConvertYCbCrBlocks(const uint8_t* packed, size_t packedSize, uint32_t width, uint32_t rows,
                            uint8_t* const* targetRows);

    // Packed size in bytes of one row of count pixels with the source layout.
    uint64_t SourceRowBytes(uint64_t count) const;

    // A grey palette of 2^bits entries (black to white, reversed with minIsWhite).
    static std::vector<PaletteEntry> GreyPalette(uint32_t bits, bool minIsWhite = false);

private:
    struct Rgb8 {
        uint8_t r, g, b;
    };
    uint32_t Sample(const uint8_t* plane, uint64_t index) const;
    uint8_t To8(uint32_t raw) const;
    Rgb8 ToRgb(const uint32_t* s) const;
    void WritePixel(uint8_t*& out, Rgb8 c, uint8_t alpha) const;

    ColorScheme source_ = ColorScheme::Unknown;
    ColorScheme target_ = ColorScheme::Unknown;
    ColorScheme effectiveTarget_ = ColorScheme::Unknown;
    uint32_t bits_ = 8;
    uint32_t samples_ = 0;
    uint32_t options_ = 0;
    double mainGamma_ = 1.0 / 2.2;
    double displayGamma_ = 2.2;
    std::array<float, 3> coefficients_ = {0.299f, 0.587f, 0.114f};
    uint32_t hSub_ = 1;
    uint32_t vSub_ = 1;
    bool dirty_ = true;
    std::array<uint8_t, 256> gamma_{};
};

} // namespace telvarin::formats
