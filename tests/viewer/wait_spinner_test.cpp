// The wait spinner: which dot is lit after each tick in each mode, where the
// dots lie, and what the picture shows.

#include <gtest/gtest.h>

#include "viewer/wait_spinner.h"

namespace {

using namespace telvarin::viewer;

TEST(WaitSpinner, SettleTurnsClockwiseDecryptCounterClockwise) {
    struct Case {
        const char* name;
        int from;
        WaitMode mode;
        int to;
    } cases[] = {
        {"settle steps back", 5, WaitMode::Settle, 4},
        {"settle wraps below 0", 0, WaitMode::Settle, 11},
        {"decrypt steps on", 5, WaitMode::Decrypt, 6},
        {"decrypt wraps at 12", 11, WaitMode::Decrypt, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NextSpinnerPosition(c.from, c.mode), c.to) << c.name;
}

TEST(WaitSpinner, DotZeroBelowTheCentreRisingCounterClockwise) {
    const QSize s(100, 100);
    EXPECT_EQ(SpinnerDotCentre(0, s), QPoint(50, 82));
    EXPECT_EQ(SpinnerDotCentre(3, s), QPoint(82, 50)) << "a quarter on: the right, counter-clockwise on screen";
    EXPECT_EQ(SpinnerDotCentre(6, s), QPoint(50, 18));
    EXPECT_EQ(SpinnerDotCentre(9, s), QPoint(18, 50));
}

TEST(WaitSpinner, PictureLightsOneDot) {
    const QColor background(Qt::black);
    const QSize s(100, 100);
    const QImage settle = DrawSpinner(s, 3, WaitMode::Settle, background);
    const QImage decrypt = DrawSpinner(s, 3, WaitMode::Decrypt, background);
    const QPoint lit = SpinnerDotCentre(3, s);
    EXPECT_EQ(settle.pixelColor(lit), QColor(0, 0, 255));
    EXPECT_EQ(decrypt.pixelColor(lit), QColor(0, 128, 0));
    for (int i : {0, 6, 9}) EXPECT_EQ(settle.pixelColor(SpinnerDotCentre(i, s)), QColor(233, 233, 233)) << i;
    EXPECT_EQ(settle.pixelColor(50, 50), background) << "the centre is empty";
    EXPECT_EQ(settle.pixelColor(0, 0), background);
}

} // namespace
