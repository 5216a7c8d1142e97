#include <gtest/gtest.h>

#include <cmath>

#include "text/rounding.h"

using namespace telvarin::text;

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour)
{
    const struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {38.07, 38}, {1e300, 1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, ToIntClampsAndMapsNaNToZero)
{
    EXPECT_EQ(roundHalfEvenToInt(std::nan("")), 0);
    EXPECT_EQ(roundHalfEvenToInt(1e30), INT64_MAX);
    EXPECT_EQ(roundHalfEvenToInt(-1e30), INT64_MIN);
    EXPECT_EQ(roundHalfEvenToInt(6.5), 6);
}
