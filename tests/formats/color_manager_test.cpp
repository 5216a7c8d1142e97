#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/color_manager.h"
#include "formats/errors.h"

namespace telvarin::formats {
namespace {

struct ConversionCase {
    const char* name;
    ColorScheme scheme;
    uint32_t bits;
    uint32_t options;
    std::vector<uint8_t> source; // interleaved
    uint32_t count;
    std::vector<uint8_t> expected;
    PixelFormat format;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ColorConversion, ConvertsARow)
{
    const ConversionCase& c = GetParam();
    TColorManager cm;
    cm.SetSourceColorScheme(c.scheme);
    cm.SetSourceBitsPerSample(c.bits);
    cm.SetSourceSamplesPerPixel(SamplesOf(c.scheme));
    cm.SetSourceOptions(c.options);
    EXPECT_EQ(cm.TargetPixelFormat(), c.format);
    std::vector<uint8_t> out(c.expected.size(), 0xEE);
    cm.ConvertRow(c.source.data(), out.data(), c.count);
    EXPECT_EQ(out, c.expected);
}

using CS = ColorScheme;
using PF = PixelFormat;
INSTANTIATE_TEST_SUITE_P(
    FormatsColor, ColorConversion,
    ::testing::Values(
        ConversionCase{"grey_1bit_msb_first", CS::Grey, 1, 0, {0b10100000}, 3, {255, 255, 255, 0, 0, 0, 255, 255, 255}, PF::Rgb24},
        ConversionCase{"grey_1bit_min_is_white", CS::Grey, 1, coMinIsWhite, {0b10000000}, 2, {0, 0, 0, 255, 255, 255}, PF::Rgb24},
        ConversionCase{"grey_2bit_scaled", CS::Grey, 2, 0, {0b00011011}, 4, {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}, PF::Rgb24},
        ConversionCase{"indexed_4bit", CS::Indexed, 4, 0, {0x1F, 0x70}, 3, {1, 15, 7}, PF::Indexed8},
        ConversionCase{"indexed_8bit", CS::Indexed, 8, 0, {0, 200, 255}, 3, {0, 200, 255}, PF::Indexed8},
        ConversionCase{"rgb_16bit_little_endian", CS::RGB, 16, 0, {0x11, 0xA0, 0x22, 0xB0, 0x33, 0xC0}, 1, {0xA0, 0xB0, 0xC0}, PF::Rgb24},
        ConversionCase{"rgb_16bit_byte_swapped", CS::RGB, 16, coNeedByteSwap, {0xA0, 0x11, 0xB0, 0x22, 0xC0, 0x33}, 1, {0xA0, 0xB0, 0xC0}, PF::Rgb24},
        ConversionCase{"bgr_to_rgb", CS::BGR, 8, 0, {1, 2, 3, 4, 5, 6}, 2, {3, 2, 1, 6, 5, 4}, PF::Rgb24},
        ConversionCase{"bgra_to_rgba", CS::BGRA, 8, 0, {1, 2, 3, 9}, 1, {3, 2, 1, 9}, PF::Rgba32},
        ConversionCase{"rgba_kept", CS::RGBA, 8, 0, {1, 2, 3, 4}, 1, {1, 2, 3, 4}, PF::Rgba32},
        ConversionCase{"grey_alpha_16bit", CS::GreyAlpha, 16, coNeedByteSwap, {0x80, 0, 0x40, 0}, 1, {0x80, 0x80, 0x80, 0x40}, PF::Rgba32},
        ConversionCase{"cmyk_plain", CS::CMYK, 8, 0, {0, 255, 255, 0, 0, 0, 0, 255}, 2, {255, 0, 0, 0, 0, 0}, PF::Rgb24},
        ConversionCase{"cmyk_inverted", CS::CMYK, 8, coInvertedCMYK, {255, 0, 0, 255}, 1, {255, 0, 0}, PF::Rgb24},
        ConversionCase{"cielab_white_black", CS::CIELab, 8, 0, {255, 0, 0, 0, 0, 0}, 2, {255, 255, 255, 0, 0, 0}, PF::Rgb24},
        ConversionCase{"cielab_unsigned_ab", CS::CIELab, 8, coLabUnsigned, {255, 128, 128}, 1, {255, 255, 255}, PF::Rgb24},
        ConversionCase{"ycbcr_grey_and_red", CS::YCbCr, 8, 0, {128, 128, 128, 76, 85, 255}, 2, {128, 128, 128, 254, 0, 0}, PF::Rgb24},
        ConversionCase{"photoycc_black", CS::PhotoYCC, 8, 0, {0, 156, 137}, 1, {0, 0, 0}, PF::Rgb24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatsColor, GammaIsAppliedOnlyWhenAsked)
{
    TColorManager cm;
    cm.SetSourceColorScheme(ColorScheme::Grey);
    cm.SetSourceSamplesPerPixel(1);
    cm.SetGamma(1.0, 2.0);
    const uint8_t src[1] = {64};
    uint8_t out[3];
    cm.ConvertRow(src, out, 1);
    EXPECT_EQ(out[0], 64);
    cm.SetSourceOptions(coApplyGamma);
    cm.ConvertRow(src, out, 1);
    EXPECT_EQ(out[0], 128); // 255 * sqrt(64 / 255)
}

TEST(FormatsColor, PlanarSubsampledYCbCrSharesChroma)
{
    TColorManager cm;
    cm.SetSourceColorScheme(ColorScheme::YCbCr);
    cm.SetSourceSamplesPerPixel(3);
    cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 2, 1);
    const uint8_t y[4] = {10, 20, 30, 40}, cb[2] = {128, 128}, cr[2] = {128, 128};
    const uint8_t* planes[3] = {y, cb, cr};
    uint8_t out[12];
    cm.ConvertRow(std::span<const uint8_t* const>(planes, 3), out, 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12), (std::vector<uint8_t>{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}));
}

TEST(FormatsColor, PackedYCbCrBlocksFillEveryRowOfTheBand)
{
    TColorManager cm;
    cm.SetSourceColorScheme(ColorScheme::YCbCr);
    cm.SetSourceSamplesPerPixel(3);
    cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 2, 2);
    // One 2x2 block: Y00 Y01 Y10 Y11 Cb Cr, covering a 2-wide band of 2 rows.
    const uint8_t packed[6] = {1, 2, 3, 4, 128, 128};
    uint8_t r0[6], r1[6];
    uint8_t* rows[2] = {r0, r1};
    cm.ConvertYCbCrBlocks(packed, sizeof packed, 2, 2, rows);
    EXPECT_EQ(std::vector<uint8_t>(r0, r0 + 6), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(std::vector<uint8_t>(r1, r1 + 6), (std::vector<uint8_t>{3, 3, 3, 4, 4, 4}));
}

struct ErrorCase {
    const char* name;
    ColorScheme source;
    uint32_t bits;
    uint32_t samples;
    ColorScheme target;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ColorErrors, RaiseTheirMessage)
{
    const ErrorCase& c = GetParam();
    TColorManager cm;
    cm.SetSourceColorScheme(c.source);
    cm.SetSourceBitsPerSample(c.bits);
    cm.SetSourceSamplesPerPixel(c.samples);
    cm.SetTargetColorScheme(c.target);
    try {
        cm.Prepare();
        FAIL() << "no error";
    } catch (const EColorConversionError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsColor, ColorErrors,
    ::testing::Values(
        ErrorCase{"indexed_to_rgb", CS::Indexed, 8, 1, CS::RGB,
                  "Conversion between indexed and non-indexed pixel formats is not supported."},
        ErrorCase{"rgb_to_indexed", CS::RGB, 8, 3, CS::Indexed,
                  "Conversion between indexed and non-indexed pixel formats is not supported."},
        ErrorCase{"depth_3", CS::Grey, 3, 1, CS::Unknown, "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16."},
        ErrorCase{"depth_32", CS::RGB, 32, 3, CS::Unknown, "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16."},
        ErrorCase{"rgb_with_two_samples", CS::RGB, 8, 2, CS::Unknown,
                  "Sample count per pixel does not correspond to the given color scheme."},
        ErrorCase{"cmyk_with_three", CS::CMYK, 8, 3, CS::Unknown,
                  "Sample count per pixel does not correspond to the given color scheme."},
        ErrorCase{"ycbcr_at_4_bits", CS::YCbCr, 4, 3, CS::Unknown, "Color conversion failed. Could not find a proper method."},
        ErrorCase{"grey_target", CS::RGB, 8, 3, CS::Grey, "Color conversion failed. Could not find a proper method."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatsColor, SubsamplingIsChecked)
{
    TColorManager cm;
    struct Case {
        uint32_t h, v;
        const char* message;
    };
    for (const Case& c : {Case{3, 1, "Subsampling value is invalid. Allowed are 1, 2 and 4."},
                          Case{2, 8, "Subsampling value is invalid. Allowed are 1, 2 and 4."},
                          Case{1, 2, "Vertical subsampling value must be <= horizontal subsampling value."}}) {
        try {
            cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, c.h, c.v);
            ADD_FAILURE() << c.h << "x" << c.v << ": no error";
        } catch (const EColorConversionError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.h << "x" << c.v;
        }
    }
    EXPECT_NO_THROW(cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 4, 4));
}

} // namespace
} // namespace telvarin::formats
