#include "editing/brightness.h"

#include <array>

namespace telvarin::editing {

double BrightnessFactor(int position, int grey, bool nonLinear)
{
    const double p = position / 100.0;
    if (nonLinear && position > 0) return p * 2 * (1 - grey / 256.0) + 1;
    if (nonLinear) return p * (grey / 256.0) / 2 + 1;
    return p + 1;
}

std::uint8_t ClampChannel(double v)
{
    if (v > 255) return 255;
    if (!(v >= 0)) return 0;
    return static_cast<std::uint8_t>(v);
}

std::string BrightnessLabel(int position)
{
    return (position > 0 ? "+" : "") + std::to_string(position) + "%";
}

void ApplyBrightness(const RgbView& source, std::uint8_t* target, std::size_t targetStride,
                     const BrightnessSettings& s)
{
    // The factor depends on the grey level alone, so every output value is one
    // of 256 x 256 (grey, channel) results, each computed once in floating
    // point exactly as the formula reads: a step costs table look-ups, not
    // three multiplications and clamps a pixel.
    std::array<std::uint8_t, 256 * 256> out{};
    for (int g = 0; g < 256; ++g) {
        const double k = BrightnessFactor(s.position, g, s.nonLinear);
        for (int c = 0; c < 256; ++c) out[static_cast<std::size_t>(g * 256 + c)] = ClampChannel(k * c);
    }
    std::array<std::uint8_t, 766> third{};
    for (std::size_t sum = 0; sum < third.size(); ++sum) third[sum] = static_cast<std::uint8_t>(sum / 3);

    for (std::uint32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* src = source.row(y);
        std::uint8_t* dst = target + std::size_t{y} * targetStride;
        for (std::uint32_t x = 0; x < source.width; ++x, src += 3, dst += 3) {
            const std::uint8_t g = third[std::size_t{src[0]} + src[1] + src[2]];
            const std::uint8_t* row = out.data() + std::size_t{g} * 256;
            if (s.blackAndWhite) {
                dst[0] = dst[1] = dst[2] = row[g];
            } else {
                dst[0] = row[src[0]];
                dst[1] = row[src[1]];
                dst[2] = row[src[2]];
            }
        }
    }
}

} // namespace telvarin::editing
