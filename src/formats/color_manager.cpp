#include "formats/color_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/errors.h"

namespace telvarin::formats {

namespace {

uint8_t Clamp8(double v)
{
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return uint8_t(std::lround(v));
}

bool HasAlpha(ColorScheme s)
{
    return s == ColorScheme::GreyAlpha || s == ColorScheme::RGBA || s == ColorScheme::BGRA;
}

bool ValidSubsampling(uint32_t v)
{
    return v == 1 || v == 2 || v == 4;
}

// sRGB companding of a linear value in 0..1.
double Compand(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

} // namespace

uint32_t SamplesOf(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::Indexed:
    case ColorScheme::Grey: return 1;
    case ColorScheme::GreyAlpha: return 2;
    case ColorScheme::RGB:
    case ColorScheme::BGR:
    case ColorScheme::CIELab:
    case ColorScheme::YCbCr:
    case ColorScheme::PhotoYCC: return 3;
    case ColorScheme::RGBA:
    case ColorScheme::BGRA:
    case ColorScheme::CMYK: return 4;
    case ColorScheme::Unknown: break;
    }
    return 0;
}

void TColorManager::SetGamma(double mainGamma, double displayGamma)
{
    mainGamma_ = mainGamma;
    displayGamma_ = displayGamma;
    dirty_ = true;
}

void TColorManager::SetYCbCrParameters(const std::array<float, 3>& coefficients, uint32_t horizontal,
                                       uint32_t vertical)
{
    if (!ValidSubsampling(horizontal) || !ValidSubsampling(vertical))
        throw EColorConversionError(std::string(msg::kInvalidSubsampling));
    if (vertical > horizontal) throw EColorConversionError(std::string(msg::kVerticalSubsampling));
    coefficients_ = coefficients;
    hSub_ = horizontal;
    vSub_ = vertical;
    dirty_ = true;
}

void TColorManager::Prepare()
{
    if (!dirty_) return;
    if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16)
        throw EColorConversionError(std::string(msg::kInvalidColorDepth));
    if (source_ == ColorScheme::Unknown || samples_ != SamplesOf(source_))
        throw EColorConversionError(std::string(msg::kInvalidSampleCount));

    ColorScheme target = target_;
    if (target == ColorScheme::Unknown) {
        target = source_ == ColorScheme::Indexed ? ColorScheme::Indexed
                 : HasAlpha(source_)            ? ColorScheme::RGBA
                                                : ColorScheme::RGB;
    }
    if ((source_ == ColorScheme::Indexed) != (target == ColorScheme::Indexed))
        throw EColorConversionError(std::string(msg::kIndexedNotSupported));
    const bool targetKnown =
        target == ColorScheme::Indexed || target == ColorScheme::RGB || target == ColorScheme::RGBA;
    // Colour models computed from their samples need the full sample range.
    const bool model = source_ == ColorScheme::CIELab || source_ == ColorScheme::YCbCr ||
                       source_ == ColorScheme::PhotoYCC || source_ == ColorScheme::CMYK;
    if (!targetKnown || (model && bits_ < 8))
        throw EColorConversionError(std::string(msg::kNoConversionMethod));
    effectiveTarget_ = target;

    const double exponent = mainGamma_ * displayGamma_;
    for (int i = 0; i < 256; ++i) {
        if ((options_ & coApplyGamma) && exponent > 0)
            gamma_[i] = Clamp8(255.0 * std::pow(i / 255.0, 1.0 / exponent));
        else
            gamma_[i] = uint8_t(i);
    }
    dirty_ = false;
}

PixelFormat TColorManager::TargetPixelFormat()
{
    Prepare();
    switch (effectiveTarget_) {
    case ColorScheme::Indexed: return PixelFormat::Indexed8;
    case ColorScheme::RGBA: return PixelFormat::Rgba32;
    default: return PixelFormat::Rgb24;
    }
}

uint64_t TColorManager::SourceRowBytes(uint64_t count) const
{
    return (count * samples_ * bits_ + 7) / 8;
}

std::vector<PaletteEntry> TColorManager::GreyPalette(uint32_t bits, bool minIsWhite)
{
    if (bits == 0 || bits > 8) bits = 8;
    const uint32_t n = 1u << bits;
    std::vector<PaletteEntry> pal(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t v = uint8_t(i * 255 / (n - 1));
        if (minIsWhite) v = uint8_t(255 - v);
        pal[i] = {v, v, v, 255};
    }
    return pal;
}

uint32_t TColorManager::Sample(const uint8_t* plane, uint64_t index) const
{
    switch (bits_) {
    case 8: return plane[index];
    case 16: {
        const uint8_t* p = plane + index * 2;
        return (options_ & coNeedByteSwap) ? uint32_t((p[0] << 8) | p[1]) : uint32_t(p[0] | (p[1] << 8));
    }
    default: {
        const uint64_t bit = index * bits_;
        const uint32_t byte = plane[bit / 8];
        const uint32_t shift = 8 - bits_ - uint32_t(bit % 8);
        return (byte >> shift) & ((1u << bits_) - 1);
    }
    }
}

// Scales a raw sample to 0..255.
uint8_t TColorManager::To8(uint32_t raw) const
{
    switch (bits_) {
    case 16: return uint8_t(raw >> 8);
    case 8: return uint8_t(raw);
    default: return uint8_t(raw * 255 / ((1u << bits_) - 1));
    }
}

TColorManager::Rgb8 TColorManager::ToRgb(const uint32_t* s) const
{
    switch (source_) {
    case ColorScheme::Grey:
    case ColorScheme::GreyAlpha: {
        uint8_t v = To8(s[0]);
        if (options_ & coMinIsWhite) v = uint8_t(255 - v);
        return {v, v, v};
    }
    case ColorScheme::RGB:
    case ColorScheme::RGBA: return {To8(s[0]), To8(s[1]), To8(s[2])};
    case ColorScheme::BGR:
    case ColorScheme::BGRA: return {To8(s[2]), To8(s[1]), To8(s[0])};
    case ColorScheme::CMYK: {
        int c = To8(s[0]), m = To8(s[1]), y = To8(s[2]), k = To8(s[3]);
        if (options_ & coInvertedCMYK) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        return {uint8_t((255 - c) * (255 - k) / 255), uint8_t((255 - m) * (255 - k) / 255),
                uint8_t((255 - y) * (255 - k) / 255)};
    }
    case ColorScheme::CIELab: {
        const double range = bits_ == 16 ? 65535.0 : 255.0;
        const double L = s[0] * 100.0 / range;
        double a, b;
        if (options_ & coLabUnsigned) {
            a = (double(s[1]) - (range + 1) / 2) * 255.0 / range;
            b = (double(s[2]) - (range + 1) / 2) * 255.0 / range;
        } else if (bits_ == 16) {
            a = int16_t(uint16_t(s[1])) / 256.0;
            b = int16_t(uint16_t(s[2])) / 256.0;
        } else {
            a = int8_t(uint8_t(s[1]));
            b = int8_t(uint8_t(s[2]));
        }
        // L*a*b* (D65 white) to XYZ to linear sRGB.
        const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
        auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
        const double X = 0.95047 * finv(fx), Y = finv(fy), Z = 1.08883 * finv(fz);
        const double r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
        const double g = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
        const double bl = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
        return {Clamp8(255 * Compand(r)), Clamp8(255 * Compand(g)), Clamp8(255 * Compand(bl))};
    }
    case ColorScheme::YCbCr: {
        const double Y = To8(s[0]), Cb = To8(s[1]) - 128.0, Cr = To8(s[2]) - 128.0;
        const double lr = coefficients_[0], lg = coefficients_[1], lb = coefficients_[2];
        const double R = Y + Cr * (2 - 2 * lr);
        const double B = Y + Cb * (2 - 2 * lb);
        const double G = lg != 0 ? (Y - lb * B - lr * R) / lg : Y;
        return {Clamp8(R), Clamp8(G), Clamp8(B)};
    }
    case ColorScheme::PhotoYCC: {
        const double Y = 1.3584 * To8(s[0]);
        const double C1 = 2.2179 * (To8(s[1]) - 156.0);
        const double C2 = 1.8215 * (To8(s[2]) - 137.0);
        return {Clamp8(Y + C2), Clamp8(Y - 0.194 * C1 - 0.509 * C2), Clamp8(Y + C1)};
    }
    default: break;
    }
    return {0, 0, 0};
}

void TColorManager::WritePixel(uint8_t*& out, Rgb8 c, uint8_t alpha) const
{
    *out++ = gamma_[c.r];
    *out++ = gamma_[c.g];
    *out++ = gamma_[c.b];
    if (effectiveTarget_ == ColorScheme::RGBA) *out++ = alpha;
}

void TColorManager::ConvertRow(const uint8_t* source, uint8_t* target, uint32_t count)
{
    const uint8_t* planes[1] = {source};
    ConvertRow(std::span<const uint8_t* const>(planes, 1), target, count);
}

void TColorManager::ConvertRow(std::span<const uint8_t* const> planes, uint8_t* target, uint32_t count)
{
    Prepare();
    if (count == 0) return;
    const bool planar = planes.size() > 1;
    if (planar && planes.size() < samples_) throw EColorConversionError(std::string(msg::kInvalidSampleCount));
    const bool applyGamma = (options_ & coApplyGamma) != 0;

    if (effectiveTarget_ == ColorScheme::Indexed) {
        for (uint32_t x = 0; x < count; ++x) {
            const uint32_t v = Sample(planes[0], x);
            target[x] = uint8_t(std::min<uint32_t>(v, 255));
        }
        return;
    }

    // Fast paths for the common 8-bit interleaved layouts.
    if (!planar && bits_ == 8 && !applyGamma) {
        const uint8_t* s = planes[0];
        if (source_ == ColorScheme::RGB && effectiveTarget_ == ColorScheme::RGB) {
            std::memcpy(target, s, size_t(count) * 3);
            return;
        }
        if (source_ == ColorScheme::RGBA && effectiveTarget_ == ColorScheme::RGBA) {
            std::memcpy(target, s, size_t(count) * 4);
            return;
        }
        if ((source_ == ColorScheme::BGR || source_ == ColorScheme::BGRA) && effectiveTarget_ == ColorScheme::RGB) {
            const uint32_t step = samples_;
            for (uint32_t x = 0; x < count; ++x, s += step, target += 3) {
                target[0] = s[2];
                target[1] = s[1];
                target[2] = s[0];
            }
            return;
        }
        if (source_ == ColorScheme::BGRA && effectiveTarget_ == ColorScheme::RGBA) {
            for (uint32_t x = 0; x < count; ++x, s += 4, target += 4) {
                target[0] = s[2];
                target[1] = s[1];
                target[2] = s[0];
                target[3] = s[3];
            }
            return;
        }
    }

    const bool subsampled = planar && source_ == ColorScheme::YCbCr && hSub_ > 1;
    uint32_t s[4] = {0, 0, 0, 0};
    uint8_t* out = target;
    for (uint32_t x = 0; x < count; ++x) {
        for (uint32_t i = 0; i < samples_; ++i) {
            if (!planar)
                s[i] = Sample(planes[0], uint64_t(x) * samples_ + i);
            else
                s[i] = Sample(planes[i], (subsampled && i > 0) ? x / hSub_ : x);
        }
        uint8_t alpha = 255;
        if (source_ == ColorScheme::GreyAlpha) alpha = To8(s[1]);
        else if (source_ == ColorScheme::RGBA || source_ == ColorScheme::BGRA) alpha = To8(s[3]);
        WritePixel(out, ToRgb(s), alpha);
    }
}

void TColorManager::ConvertYCbCrBlocks(const uint8_t* packed, size_t packedSize, uint32_t width, uint32_t rows,
                                       uint8_t* const* targetRows)
{
    Prepare();
    if (source_ != ColorScheme::YCbCr || bits_ != 8)
        throw EColorConversionError(std::string(msg::kNoConversionMethod));
    const uint32_t bpp = effectiveTarget_ == ColorScheme::RGBA ? 4 : 3;
    const uint32_t blockBytes = hSub_ * vSub_ + 2;
    const uint32_t blocks = (width + hSub_ - 1) / hSub_;
    for (uint32_t bx = 0; bx < blocks; ++bx) {
        const uint64_t at = uint64_t(bx) * blockBytes;
        if (at + blockBytes > packedSize) return; // short data: the rest stays as it was
        const uint8_t* blk = packed + at;
        const uint32_t cb = blk[hSub_ * vSub_], cr = blk[hSub_ * vSub_ + 1];
        for (uint32_t dy = 0; dy < vSub_ && dy < rows; ++dy)
            for (uint32_t dx = 0; dx < hSub_; ++dx) {
                const uint32_t x = bx * hSub_ + dx;
                if (x >= width) break;
                const uint32_t sm[3] = {blk[dy * hSub_ + dx], cb, cr};
                uint8_t* o = targetRows[dy] + size_t(x) * bpp;
                WritePixel(o, ToRgb(sm), 255);
            }
    }
}

} // namespace telvarin::formats
