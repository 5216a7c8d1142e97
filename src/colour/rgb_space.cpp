#include "colour/rgb_space.h"

#include <cmath>
#include <stdexcept>

#include "colour/lcms_support.h"

namespace telvarin::colour {

namespace {

constexpr double kSrgbFileGamma = 1.0 / 2.2;
constexpr double kGammaTolerance = 0.01;       // relative
constexpr double kChromaticityTolerance = 0.0011;

constexpr Chromaticities kBt470mPrimaries{0.310, 0.316, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08};
constexpr Chromaticities kBt470bgPrimaries{0.3127, 0.3290, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06};
constexpr Chromaticities kSmpte170mPrimaries{0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070};
constexpr Chromaticities kFilmPrimaries{0.310, 0.316, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049};
constexpr Chromaticities kDciP3Primaries{0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
constexpr Chromaticities kEbu3213Primaries{0.3127, 0.3290, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077};

// H.273 ColourPrimaries.
std::optional<Chromaticities> CicpPrimaries(uint16_t code)
{
    switch (code) {
    case 1:
    case 2: return kSrgbPrimaries;
    case 4: return kBt470mPrimaries;
    case 5: return kBt470bgPrimaries;
    case 6:
    case 7: return kSmpte170mPrimaries;
    case 8: return kFilmPrimaries;
    case 9: return kBt2020Primaries;
    case 11: return kDciP3Primaries;
    case 12: return kDisplayP3Primaries;
    case 22: return kEbu3213Primaries;
    default: return std::nullopt;
    }
}

// H.273 TransferCharacteristics.
std::optional<TransferCurve> CicpTransfer(uint16_t code)
{
    switch (code) {
    case 1:
    case 2:
    case 6:
    case 13:
    case 14:
    case 15: return TransferCurve{};
    case 4: return TransferCurve{TransferCurve::Kind::Power, 2.2};
    case 5: return TransferCurve{TransferCurve::Kind::Power, 2.8};
    case 8: return TransferCurve{TransferCurve::Kind::Power, 1.0};
    default: return std::nullopt;  // PQ, HLG, logarithmic and reserved curves
    }
}

bool Near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool NearSrgb(const Chromaticities& c)
{
    const Chromaticities& s = kSrgbPrimaries;
    return Near(c.wx, s.wx, kChromaticityTolerance) && Near(c.wy, s.wy, kChromaticityTolerance) &&
           Near(c.rx, s.rx, kChromaticityTolerance) && Near(c.ry, s.ry, kChromaticityTolerance) &&
           Near(c.gx, s.gx, kChromaticityTolerance) && Near(c.gy, s.gy, kChromaticityTolerance) &&
           Near(c.bx, s.bx, kChromaticityTolerance) && Near(c.by, s.by, kChromaticityTolerance);
}

} // namespace

std::optional<RgbSpace> SpaceOf(const formats::ColourDescription& d)
{
    if (!d.icc.empty()) return std::nullopt;
    if (d.cicp) {
        const auto primaries = CicpPrimaries(d.cicp->primaries);
        const auto curve = CicpTransfer(d.cicp->transfer);
        if (!primaries || !curve) return std::nullopt;
        return RgbSpace{*primaries, *curve};
    }
    if (!d.gamma && !d.chromaticities) return std::nullopt;
    RgbSpace space;
    if (d.chromaticities) {
        const auto& c = *d.chromaticities;
        space.primaries = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
        if (NearSrgb(space.primaries)) space.primaries = kSrgbPrimaries;
    }
    if (d.gamma) {
        const double g = *d.gamma;
        // libpng refuses a gamma of 0 or one it cannot store; anything past
        // these bounds is damage, not a picture's intent.
        if (!(g >= 0.01 && g <= 100.0)) return std::nullopt;
        if (!Near(g, kSrgbFileGamma, kSrgbFileGamma * kGammaTolerance))
            space.curve = TransferCurve{TransferCurve::Kind::Power, 1.0 / g};
    }
    return space;
}

bool IsSrgbSpace(const RgbSpace& space)
{
    return space.primaries == kSrgbPrimaries && space.curve.kind == TransferCurve::Kind::Srgb;
}

std::vector<std::uint8_t> ProfileOf(const RgbSpace& space)
{
    const lcms::Context context = lcms::NewContext();
    const lcms::Profile profile = lcms::OpenSpace(context.get(), space);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        throw std::runtime_error("cannot make a colour profile of these primaries");
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        throw std::runtime_error("cannot write the colour profile");
    bytes.resize(size);
    return bytes;
}

namespace lcms {

namespace {
void IgnoreError(cmsContext, cmsUInt32Number, const char*) {}
} // namespace

Context NewContext()
{
    Context context(cmsCreateContext(nullptr, nullptr));
    if (!context) throw std::bad_alloc();
    cmsSetLogErrorHandlerTHR(context.get(), IgnoreError);
    return context;
}

Profile OpenSpace(cmsContext context, const RgbSpace& space)
{
    const Chromaticities& c = space.primaries;
    const cmsCIExyY white{c.wx, c.wy, 1.0};
    const cmsCIExyYTRIPLE primaries{{c.rx, c.ry, 1.0}, {c.gx, c.gy, 1.0}, {c.bx, c.by, 1.0}};
    Curve curve;
    if (space.curve.kind == TransferCurve::Kind::Srgb) {
        // IEC 61966-2-1: Y = ((X + 0.055) / 1.055)^2.4 above 0.04045, X / 12.92 below.
        const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        curve.reset(cmsBuildParametricToneCurve(context, 4, params));
    } else {
        curve.reset(cmsBuildGamma(context, space.curve.exponent));
    }
    if (!curve) return nullptr;
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfileTHR(context, &white, &primaries, curves));
}

} // namespace lcms

} // namespace telvarin::colour
