// The colour step: which descriptions name which space, what passes
// untouched (bit for bit), and conversions checked against the colour
// arithmetic itself (primaries to XYZ and back), not against Little CMS.

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "colour/display_colour_stage.h"
#include "colour/rgb_space.h"
#include "formats/limits.h"

namespace telvarin::colour {
namespace {

using formats::Bitmap;
using formats::ColourDescription;
using formats::PixelFormat;
using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Inverse(const Matrix& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Linear RGB to XYZ of a space, from its chromaticities.
Matrix ToXyz(const Chromaticities& c)
{
    auto column = [](double x, double y) { return std::array<double, 3>{x / y, 1.0, (1 - x - y) / y}; };
    const auto r = column(c.rx, c.ry), g = column(c.gx, c.gy), b = column(c.bx, c.by), w = column(c.wx, c.wy);
    const Matrix p{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Matrix pi = Inverse(p);
    std::array<double, 3> s{};
    for (int i = 0; i < 3; ++i) s[i] = pi[i][0] * w[0] + pi[i][1] * w[1] + pi[i][2] * w[2];
    Matrix m = p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] *= s[j];
    return m;
}

double Decode(const TransferCurve& curve, double v)
{
    if (curve.kind == TransferCurve::Kind::Power) return std::pow(v, curve.exponent);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double EncodeSrgb(double l)
{
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

// A colour of `from` as sRGB shows it, by the arithmetic alone.
std::array<uint8_t, 3> ToSrgb(const RgbSpace& from, std::array<uint8_t, 3> rgb)
{
    const Matrix m = Multiply(Inverse(ToXyz(kSrgbPrimaries)), ToXyz(from.primaries));
    double linear[3];
    for (int i = 0; i < 3; ++i) linear[i] = Decode(from.curve, rgb[i] / 255.0);
    std::array<uint8_t, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(std::lround(255 * EncodeSrgb(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2])));
    return out;
}

// Colours every wide space holds inside sRGB: skin, sky, foliage, greys.
const std::vector<std::array<uint8_t, 3>> kColours = {
    {180, 120, 90}, {100, 150, 200}, {90, 140, 70}, {128, 128, 128}, {20, 20, 20}, {235, 235, 235}, {200, 170, 60},
};

Bitmap RgbBitmap(const std::vector<std::array<uint8_t, 3>>& colours)
{
    formats::AllocationBudget budget(formats::DefaultLimits(), "test");
    Bitmap b;
    b.Allocate(uint32_t(colours.size()), 1, PixelFormat::Rgb24, budget);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 3; ++c) b.row(0)[3 * i + size_t(c)] = colours[i][size_t(c)];
    return b;
}

Bitmap NoiseBitmap(PixelFormat format, uint32_t w, uint32_t h, unsigned seed)
{
    formats::AllocationBudget budget(formats::DefaultLimits(), "test");
    Bitmap b;
    b.Allocate(w, h, format, budget);
    std::mt19937 rng(seed);
    for (auto& byte : b.pixels()) byte = uint8_t(rng());
    if (format == PixelFormat::Indexed8)
        for (int i = 0; i < 256; ++i) b.palette().push_back({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(i)});
    return b;
}

ColourDescription Icc(const RgbSpace& space)
{
    ColourDescription d;
    d.icc = ProfileOf(space);
    return d;
}

// A profile of another kind, as Little CMS writes it.
std::vector<uint8_t> Saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

void ExpectNear(const Bitmap& b, const std::vector<std::array<uint8_t, 3>>& expected, int within, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(b.row(0)[3 * i + size_t(c)]), int(expected[i][size_t(c)]), within)
                << what << ": colour " << i << " channel " << c;
}

TEST(ColourSpaces, DescriptionsNameTheirSpace)
{
    const RgbSpace srgb;
    const RgbSpace p3{kDisplayP3Primaries, {}};
    auto cicp = [](uint16_t primaries, uint16_t transfer) {
        ColourDescription d;
        d.cicp = ColourDescription::Cicp{primaries, transfer, 0, true};
        return d;
    };
    auto png = [](std::optional<double> gamma, std::optional<std::array<double, 8>> c) {
        ColourDescription d;
        d.gamma = gamma;
        d.chromaticities = c;
        return d;
    };
    const std::array<double, 8> srgbWritten{0.31270, 0.32900, 0.64000, 0.33000, 0.30000, 0.60000, 0.15000, 0.06000};
    const std::array<double, 8> adobe{0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    const struct {
        const char* name;
        ColourDescription description;
        std::optional<RgbSpace> space;
    } cases[] = {
        {"untagged", {}, std::nullopt},
        {"an ICC profile is no numbered space", Icc(p3), std::nullopt},
        {"BT.709 and sRGB", cicp(1, 13), srgb},
        {"unspecified counts as sRGB", cicp(2, 2), srgb},
        {"Display P3", cicp(12, 13), p3},
        {"BT.709 curve shown as sRGB's", cicp(12, 1), p3},
        {"BT.2020 linear", cicp(9, 8), RgbSpace{kBt2020Primaries, {TransferCurve::Kind::Power, 1.0}}},
        {"PQ is not converted", cicp(9, 16), std::nullopt},
        {"HLG is not converted", cicp(9, 18), std::nullopt},
        {"reserved primaries", cicp(3, 13), std::nullopt},
        {"PNG 1/2.2 counts as sRGB", png(0.45455, std::nullopt), srgb},
        {"PNG sRGB as written", png(0.45455, srgbWritten), srgb},
        {"PNG gamma 1.8", png(1 / 1.8, std::nullopt), RgbSpace{kSrgbPrimaries, {TransferCurve::Kind::Power, 1.8}}},
        {"PNG Adobe primaries", png(std::nullopt, adobe), RgbSpace{kAdobeRgbPrimaries, {}}},
        {"PNG gamma of damage", png(0.0, std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto space = SpaceOf(c.description);
        ASSERT_EQ(space.has_value(), c.space.has_value()) << c.name;
        if (!space) continue;
        EXPECT_EQ(space->curve.kind, c.space->curve.kind) << c.name;
        EXPECT_NEAR(space->curve.exponent, c.space->curve.exponent, 1e-9) << c.name;
        EXPECT_NEAR(space->primaries.gx, c.space->primaries.gx, 1e-9) << c.name;
        EXPECT_NEAR(space->primaries.rx, c.space->primaries.rx, 1e-9) << c.name;
        EXPECT_NEAR(space->primaries.wx, c.space->primaries.wx, 1e-9) << c.name;
    }
}

TEST(DisplayColourStage, SrgbPicturesPassBitForBit)
{
    const DisplayColourStage stage;
    EXPECT_TRUE(stage.DisplayIsSrgb());
    ColourDescription declared;
    declared.declaredSrgb = true;
    ColourDescription pngSrgb;
    pngSrgb.gamma = 0.45455;
    const struct {
        const char* name;
        ColourDescription description;
    } cases[] = {
        {"untagged", {}},
        {"declared sRGB", declared},
        {"an sRGB profile", Icc(RgbSpace{})},
        {"PNG gamma 1/2.2", pngSrgb},
    };
    for (const auto& c : cases)
        for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgba32, PixelFormat::Indexed8}) {
            Bitmap b = NoiseBitmap(format, 97, 31, 7);
            const Bitmap before = b;
            EXPECT_FALSE(stage.Convert(b, c.description)) << c.name;
            EXPECT_TRUE(std::equal(b.pixels().begin(), b.pixels().end(), before.pixels().begin())) << c.name;
            EXPECT_EQ(b.palette(), before.palette()) << c.name;
        }
}

TEST(DisplayColourStage, WideGamutPicturesMatchTheColourArithmetic)
{
    const DisplayColourStage stage;
    ColourDescription p3Cicp;
    p3Cicp.cicp = ColourDescription::Cicp{12, 13, 0, true};
    const RgbSpace p3{kDisplayP3Primaries, {}}, adobe{kAdobeRgbPrimaries, kAdobeRgbCurve};
    const struct {
        const char* name;
        ColourDescription description;
        RgbSpace space;
    } cases[] = {
        {"Display P3 profile", Icc(p3), p3},
        {"Display P3 code points", p3Cicp, p3},
        {"Adobe RGB profile", Icc(adobe), adobe},
    };
    for (const auto& c : cases) {
        Bitmap b = RgbBitmap(kColours);
        EXPECT_TRUE(stage.Convert(b, c.description)) << c.name;
        std::vector<std::array<uint8_t, 3>> expected;
        for (const auto& colour : kColours) expected.push_back(ToSrgb(c.space, colour));
        ExpectNear(b, expected, 1, c.name);
    }
}

TEST(DisplayColourStage, AlphaAndPaletteIndicesAreKept)
{
    const DisplayColourStage stage;
    const ColourDescription p3 = Icc(RgbSpace{kDisplayP3Primaries, {}});
    Bitmap reference = RgbBitmap(kColours);
    ASSERT_TRUE(stage.Convert(reference, p3));

    formats::AllocationBudget budget(formats::DefaultLimits(), "test");
    Bitmap rgba, indexed;
    rgba.Allocate(uint32_t(kColours.size()), 1, PixelFormat::Rgba32, budget);
    indexed.Allocate(uint32_t(kColours.size()), 1, PixelFormat::Indexed8, budget);
    for (size_t i = 0; i < kColours.size(); ++i) {
        uint8_t* p = rgba.row(0) + 4 * i;
        p[0] = kColours[i][0], p[1] = kColours[i][1], p[2] = kColours[i][2], p[3] = uint8_t(10 * i);
        indexed.row(0)[i] = uint8_t(kColours.size() - 1 - i);
        indexed.palette().push_back({kColours[kColours.size() - 1 - i][0], kColours[kColours.size() - 1 - i][1],
                                     kColours[kColours.size() - 1 - i][2], uint8_t(20 * i)});
    }
    ASSERT_TRUE(stage.Convert(rgba, p3));
    ASSERT_TRUE(stage.Convert(indexed, p3));
    for (size_t i = 0; i < kColours.size(); ++i) {
        const auto want = std::array<uint8_t, 4>{reference.row(0)[3 * i], reference.row(0)[3 * i + 1],
                                                 reference.row(0)[3 * i + 2], 0};
        const uint8_t* p = rgba.row(0) + 4 * i;
        EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), (std::array<uint8_t, 3>{want[0], want[1], want[2]}));
        EXPECT_EQ(p[3], uint8_t(10 * i)) << "alpha kept";
        EXPECT_EQ(indexed.row(0)[i], uint8_t(kColours.size() - 1 - i)) << "index kept";
        const auto px = indexed.PixelRgba(uint32_t(i), 0);
        EXPECT_EQ((std::array<uint8_t, 3>{px[0], px[1], px[2]}), (std::array<uint8_t, 3>{want[0], want[1], want[2]}));
    }
}

TEST(DisplayColourStage, AGreyProfileConvertsEachChannelByItsCurve)
{
    const DisplayColourStage stage;
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    ColourDescription grey;
    grey.icc = Saved(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    Bitmap b = RgbBitmap({{128, 128, 128}, {0, 0, 0}, {255, 255, 255}, {64, 128, 192}});
    ASSERT_TRUE(stage.Convert(b, grey));
    auto srgbOfLinear = [](int v) { return uint8_t(std::lround(255 * EncodeSrgb(v / 255.0))); };
    ExpectNear(b,
               {{srgbOfLinear(128), srgbOfLinear(128), srgbOfLinear(128)},
                {0, 0, 0},
                {255, 255, 255},
                {srgbOfLinear(64), srgbOfLinear(128), srgbOfLinear(192)}},
               1, "linear grey");
}

TEST(DisplayColourStage, DescriptionsItCannotUseLeaveThePixels)
{
    const DisplayColourStage stage;
    ColourDescription damaged = Icc(RgbSpace{kDisplayP3Primaries, {}});
    damaged.icc.resize(damaged.icc.size() / 2);
    ColourDescription lab;
    lab.icc = Saved(cmsCreateLab4Profile(nullptr));
    ColourDescription garbage;
    garbage.icc.assign(300, 0x5A);
    ColourDescription pq;
    pq.cicp = ColourDescription::Cicp{9, 16, 9, true};
    const struct {
        const char* name;
        ColourDescription description;
    } cases[] = {{"a profile cut short", damaged}, {"a Lab profile over RGB pixels", lab}, {"bytes that are no profile", garbage}, {"an HDR curve", pq}};
    for (const auto& c : cases) {
        Bitmap b = NoiseBitmap(PixelFormat::Rgb24, 40, 9, 3);
        const Bitmap before = b;
        EXPECT_FALSE(stage.Convert(b, c.description)) << c.name;
        EXPECT_TRUE(std::equal(b.pixels().begin(), b.pixels().end(), before.pixels().begin())) << c.name;
    }
}

TEST(DisplayColourStage, AWideGamutDisplayGetsPicturesInItsOwnColours)
{
    const RgbSpace p3{kDisplayP3Primaries, {}}, adobe{kAdobeRgbPrimaries, kAdobeRgbCurve};
    const std::vector<uint8_t> p3Profile = ProfileOf(p3);
    const DisplayColourStage stage(p3Profile);
    EXPECT_FALSE(stage.DisplayIsSrgb());

    // Already in the display's colours, or counting as sRGB: untouched.
    for (const ColourDescription& d : {Icc(p3), ColourDescription{}, Icc(RgbSpace{})}) {
        Bitmap b = RgbBitmap(kColours);
        EXPECT_FALSE(stage.Convert(b, d));
        ExpectNear(b, kColours, 0, "untouched");
    }
    // Adobe RGB into Display P3, by the arithmetic.
    Bitmap b = RgbBitmap(kColours);
    ASSERT_TRUE(stage.Convert(b, Icc(adobe)));
    const Matrix m = Multiply(Inverse(ToXyz(p3.primaries)), ToXyz(adobe.primaries));
    std::vector<std::array<uint8_t, 3>> expected;
    for (const auto& colour : kColours) {
        double linear[3];
        for (int i = 0; i < 3; ++i) linear[i] = Decode(adobe.curve, colour[size_t(i)] / 255.0);
        std::array<uint8_t, 3> out{};
        for (int i = 0; i < 3; ++i)
            out[size_t(i)] = uint8_t(
                std::lround(255 * EncodeSrgb(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2])));
        expected.push_back(out);
    }
    ExpectNear(b, expected, 1, "Adobe RGB on a Display P3 display");

    // A display profile that is sRGB's, or unusable, makes an sRGB display.
    EXPECT_TRUE(DisplayColourStage(ProfileOf(RgbSpace{})).DisplayIsSrgb());
    const std::vector<uint8_t> cut(p3Profile.begin(), p3Profile.begin() + 100);
    EXPECT_TRUE(DisplayColourStage(cut).DisplayIsSrgb());
}

TEST(DisplayColourStage, ConvertsOnSeveralThreadsAtOnce)
{
    const DisplayColourStage stage;
    // More descriptions than the stage keeps, so that some are made again
    // while other threads convert with them.
    std::vector<ColourDescription> descriptions;
    for (int i = 0; i < int(DisplayColourStage::kCachedDescriptions) + 8; ++i) {
        ColourDescription d;
        d.gamma = 1.0 / (1.3 + 0.03 * i);  // 1.3 to 2: none counts as sRGB's
        descriptions.push_back(d);
    }
    const Bitmap source = NoiseBitmap(PixelFormat::Rgb24, 64, 16, 11);
    std::vector<Bitmap> expected;
    for (const auto& d : descriptions) {
        Bitmap b = source;
        ASSERT_TRUE(stage.Convert(b, d));
        expected.push_back(std::move(b));
    }
    std::vector<std::thread> threads;
    std::array<int, 4> mismatches{};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (size_t i = 0; i < descriptions.size(); ++i) {
                    const size_t k = (i * 7 + size_t(t) * 5 + size_t(round)) % descriptions.size();
                    Bitmap b = source;
                    stage.Convert(b, descriptions[k]);
                    if (!std::equal(b.pixels().begin(), b.pixels().end(), expected[k].pixels().begin()))
                        ++mismatches[size_t(t)];
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, (std::array<int, 4>{}));
}

} // namespace
} // namespace telvarin::colour
