#pragma once
// RGB colour spaces named by numbers rather than by an ICC profile: the
// coding-independent code points (ITU-T H.273) of HEIF, AVIF and JPEG XL, and
// PNG's gAMA and cHRM chunks. Each becomes a primaries-and-curve description
// here; display_colour_stage.h turns it into a profile.
//
// Plain C++, pure functions; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/picture_metadata.h"

namespace telvarin::colour {

// CIE 1931 xy chromaticities of the white point and the three primaries.
struct Chromaticities {
    double wx = 0, wy = 0, rx = 0, ry = 0, gx = 0, gy = 0, bx = 0, by = 0;
    friend bool operator==(const Chromaticities&, const Chromaticities&) = default;
};

inline constexpr Chromaticities kSrgbPrimaries{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
inline constexpr Chromaticities kDisplayP3Primaries{0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
inline constexpr Chromaticities kAdobeRgbPrimaries{0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
inline constexpr Chromaticities kBt2020Primaries{0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};

// How stored samples (0..1) become linear light (0..1).
struct TransferCurve {
    enum class Kind { Srgb, Power } kind = Kind::Srgb;
    double exponent = 1.0;  // Power: linear = sample ^ exponent (1.0: linear samples)
    friend bool operator==(const TransferCurve&, const TransferCurve&) = default;
};

// Adobe RGB (1998)'s curve: 2.2 as that space writes it, 563/256.
inline constexpr TransferCurve kAdobeRgbCurve{TransferCurve::Kind::Power, 563.0 / 256.0};

struct RgbSpace {
    Chromaticities primaries = kSrgbPrimaries;
    TransferCurve curve;
    friend bool operator==(const RgbSpace&, const RgbSpace&) = default;
};

// The space a description names without an ICC profile, from its CICP code
// points or, failing those, its PNG gamma and chromaticities (a missing one
// taken as sRGB's). Nothing when it names none (untagged, an ICC profile) or
// one this program does not convert: high-dynamic-range curves (PQ, HLG) and
// code points H.273 leaves reserved.
//
// Choices: "unspecified" (2) counts as sRGB's primaries and curve; the BT.709
// family of curves (1, 6, 14, 15) is shown with the sRGB curve, as a display
// shows video; a PNG gamma within 1% of 1/2.2 and chromaticities within 0.0011
// of sRGB's (what writers store for sRGB) count as sRGB's.
std::optional<RgbSpace> SpaceOf(const formats::ColourDescription& description);

// Whether a space is sRGB's (the same primaries and curve).
bool IsSrgbSpace(const RgbSpace& space);

// An ICC profile (version 4, display class) of a space, as Little CMS writes
// it. Throws std::runtime_error when it cannot be made.
std::vector<std::uint8_t> ProfileOf(const RgbSpace& space);

} // namespace telvarin::colour
