// The brightness curves at the designed examples.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "editing/brightness.h"

namespace telvarin::editing {
namespace {

using Pixel = std::array<std::uint8_t, 3>;

Pixel Adjust(Pixel in, int position, bool nonLinear, bool blackAndWhite)
{
    Pixel out{};
    const RgbView view{in.data(), 3, 1, 1};
    ApplyBrightness(view, out.data(), 3, {position, blackAndWhite, nonLinear});
    return out;
}

struct CurveCase {
    const char* name;
    int position;
    bool nonLinear, blackAndWhite;
    Pixel in, out;
};

TEST(Brightness, DesignedExamples)
{
    const CurveCase cases[] = {
        {"+50 non-linear grey 100: k 1.609375", 50, true, false, {100, 100, 100}, {160, 160, 160}},
        {"+50 linear grey 100", 50, false, false, {100, 100, 100}, {150, 150, 150}},
        {"-100 non-linear grey 200: k 0.609375", -100, true, false, {200, 200, 200}, {121, 121, 121}},
        {"-100 linear: black", -100, false, false, {200, 200, 200}, {0, 0, 0}},
        {"+100 non-linear, g 90: k 2.296875, clamped", 100, true, false, {250, 10, 10}, {255, 22, 22}},
        {"black and white at 0", 0, true, true, {200, 100, 0}, {100, 100, 100}},
        {"+100 linear doubles", 100, false, false, {100, 127, 128}, {200, 254, 255}},
        {"-100 non-linear white keeps about half", -100, true, false, {255, 255, 255}, {127, 127, 127}},
        {"+100 non-linear black stays black", 100, true, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const CurveCase& c : cases) EXPECT_EQ(Adjust(c.in, c.position, c.nonLinear, c.blackAndWhite), c.out) << c.name;
    EXPECT_DOUBLE_EQ(BrightnessFactor(50, 100, true), 1.609375);
    EXPECT_DOUBLE_EQ(BrightnessFactor(-100, 200, true), 0.609375);
    EXPECT_DOUBLE_EQ(BrightnessFactor(100, 90, true), 2.296875);
}

TEST(Brightness, PositionZeroLinearGivesTheSourceBack)
{
    int changed = 0;
    for (int v = 0; v < 256; v += 3) {
        const Pixel in{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2)};
        changed += Adjust(in, 0, false, false) != in;
    }
    EXPECT_EQ(changed, 0);
}

TEST(Brightness, ClampAndLabel)
{
    EXPECT_EQ(ClampChannel(255.9), 255);
    EXPECT_EQ(ClampChannel(256), 255);
    EXPECT_EQ(ClampChannel(-0.5), 0);
    EXPECT_EQ(ClampChannel(std::nan("")), 0);
    EXPECT_EQ(ClampChannel(12.99), 12);
    EXPECT_EQ(BrightnessLabel(25), "+25%");
    EXPECT_EQ(BrightnessLabel(0), "0%");
    EXPECT_EQ(BrightnessLabel(-30), "-30%");
}

} // namespace
} // namespace telvarin::editing
