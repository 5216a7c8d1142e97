#pragma once
// The brightness preview: every pixel of a 24-bit picture scaled by a factor
// that depends on the bar's position (-100 to 100 %) and, in the non-linear
// response, on the pixel's grey level g = (R + G + B) div 3:
//
//   non-linear, position > 0    k = p x 2 x (1 - g / 256) + 1   (dark pixels lifted most)
//   non-linear, position <= 0   k = p x (g / 256) / 2 + 1       (bright pixels darkened most, by half at most)
//   linear                      k = p + 1
//
// with p = position / 100. Each channel becomes ClampChannel(k x channel),
// computed in floating point; in black and white the three channels are g.
//
// Plain C++; pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "editing/transform.h"

namespace telvarin::editing {

struct BrightnessSettings {
    int position = 0;            // -100 to 100 (%)
    bool blackAndWhite = false;  // chkBW
    bool nonLinear = true;       // chkNoLineal
};

// k for a grey level 0 to 255.
double BrightnessFactor(int position, int grey, bool nonLinear);

// 255 above 255, 0 for anything not >= 0 (NaN included), else v truncated.
std::uint8_t ClampChannel(double v);

// The label beside the bar: "+25%", "0%", "-30%".
std::string BrightnessLabel(int position);

// Writes the adjusted `source` into `target` (the same size, `targetStride`
// bytes between rows). Always computed from the source, never from an
// earlier result: position 0 in the linear response gives the source back.
void ApplyBrightness(const RgbView& source, std::uint8_t* target, std::size_t targetStride,
                     const BrightnessSettings& settings);

} // namespace telvarin::editing
