// Fit, zoom, pan and wheel as plain arithmetic, on the examples of an area of
// 650 x 416 with an 18-pixel status panel (650 x 398 for the picture).

#include <gtest/gtest.h>

#include "viewer/geometry.h"

namespace telvarin::viewer {
namespace {

const QSize kArea(650, 398);
const QSize kAreaFull(650, 416);

struct FitCase {
    const char* name;
    QSize natural;
    bool autoAjustar, fitOverride;
    QSize drawn;
    const char* suffix;
};

TEST(Geometry, Fit) {
    const FitCase cases[] = {
        {"landscape fitted by height", {4000, 3000}, true, false, {531, 398}, " Ajustada"},
        {"portrait, 298.5 goes to the even 298", {3000, 4000}, true, false, {298, 398}, " Ajustada"},
        {"wide, fitted by width", {5000, 1000}, true, false, {650, 130}, " Ajustada"},
        {"strip of aspect 15 keeps 60 pixels", {12000, 800}, true, false, {900, 60}, " Parcialmente Ajustada"},
        {"strip of aspect 12", {6000, 500}, true, false, {720, 60}, " Parcialmente Ajustada"},
        {"a picture that fits is never enlarged", {600, 300}, true, false, {600, 300}, ""},
        {"F11 shows the natural size", {4000, 3000}, true, true, {4000, 3000}, ""},
        {"auto-fit off, F11 fits", {4000, 3000}, false, true, {531, 398}, " Ajustada"},
        {"auto-fit off", {4000, 3000}, false, false, {4000, 3000}, ""},
    };
    for (const auto& c : cases) {
        const FitResult r = FitPicture(c.natural, kArea, c.autoAjustar, c.fitOverride);
        EXPECT_EQ(r.size, c.drawn) << c.name;
        EXPECT_EQ(r.suffix, QString::fromLatin1(c.suffix)) << c.name;
    }
}

TEST(Geometry, ClickZoom) {
    EXPECT_EQ(ZoomAtPoint(QRect(0, 0, 531, 398), 100, 50, kAreaFull, false), QRect(0, 0, 584, 437))
        << "the computed 215, 153 are clamped to 0 in the window";
    EXPECT_EQ(ZoomAtPoint(QRect(0, 0, 531, 398), 100, 50, kAreaFull, true), QRect(215, 153, 584, 437))
        << "not in full screen";
    EXPECT_EQ(ZoomAtPoint(QRect(0, 0, 531, 398), 500, 390, kAreaFull, false), QRect(-225, -221, 584, 437));
}

TEST(Geometry, WheelZoom) {
    EXPECT_EQ(WheelZoom(QRect(0, 0, 531, 398), 120, QPoint(200, 100)), QRect(-15, -7, 573, 429));
    EXPECT_EQ(WheelZoom(QRect(0, 0, 531, 398), 60, QPoint(200, 100)), QRect(0, 0, 531, 398))
        << "less than a notch: the same size";
    const QRect back = WheelZoom(QRect(0, 0, 573, 429), -120, QPoint(0, 0));
    EXPECT_EQ(back.size(), QSize(530, 397)) << "a notch toward the user shrinks by 1.08";
    EXPECT_EQ(WheelZoom(QRect(5, 5, 0, 0), 120, QPoint(1, 1)), QRect(5, 5, 0, 0)) << "zero size does not move";
}

TEST(Geometry, PanAndCentre) {
    const QRect b(0, 0, 600, 300);
    EXPECT_EQ(Pan(b, Qt::Key_Up).topLeft(), QPoint(0, 10));
    EXPECT_EQ(Pan(b, Qt::Key_Down).topLeft(), QPoint(0, -10));
    EXPECT_EQ(Pan(b, Qt::Key_Left).topLeft(), QPoint(20, 0));
    EXPECT_EQ(Pan(b, Qt::Key_Right).topLeft(), QPoint(-20, 0));
    EXPECT_EQ(CentreOnScreen(QSize(1000, 500), QSize(1280, 800)), QPoint(140, 150));
    EXPECT_EQ(CentreOnScreen(QSize(1501, 900), QSize(1280, 800)), QPoint(-110, -50)) << "negative, toward zero";
}

// The zoom and place carried to the next picture: the same factor, and the
// same point of the picture (as fractions of its size) at the view's middle.
TEST(Geometry, KeptViewCarriesZoomAndPlace) {
    const QSize view(632, 398);
    // 1600 x 1200 shown at 2x with its point (400, 900) (a quarter across,
    // three quarters down) at the middle (316, 199) of the view.
    const QRect shown(316 - 800, 199 - 1800, 3200, 2400);
    const KeptView kept = ViewOf(shown, QSize(1600, 1200), view);
    EXPECT_DOUBLE_EQ(kept.zoom, 2.0);
    EXPECT_DOUBLE_EQ(kept.centreX, 0.25);
    EXPECT_DOUBLE_EQ(kept.centreY, 0.75);
    EXPECT_EQ(BoundsFor(kept, QSize(1600, 1200), view), shown) << "the same picture comes back as it was";
    EXPECT_EQ(BoundsFor(kept, QSize(800, 600), view), QRect(316 - 400, 199 - 900, 1600, 1200))
        << "a smaller picture: twice its own size, the same relative point in the middle";
    EXPECT_EQ(BoundsFor(KeptView{1e12, 0.5, 0.5}, QSize(4000, 3000), view).width(), 1000000000)
        << "an absurd zoom stays inside int";
    EXPECT_EQ(BoundsFor(KeptView{1e-9, 0.5, 0.5}, QSize(4000, 3000), view).size(), QSize(1, 1));
}

struct ActualSizeCase {
    const char* name;
    QRect bounds;
    QSize natural;
    double dpr;
    bool fullScreen;
    QRect expected;
};

TEST(Geometry, ActualSizeKeepsTheMiddleOfTheArea) {
    const ActualSizeCase cases[] = {
        {"the picture point in the middle of the area stays there", {0, 0, 531, 398}, {4000, 3000}, 1.0, false,
         {-2123, -1301, 4000, 3000}},
        {"a high-density screen: half the units", {0, 0, 531, 398}, {4000, 3000}, 2.0, false,
         {-899, -551, 2000, 1500}},
        {"smaller than the area: clamped to the corner in the window", {0, 0, 531, 398}, {400, 300}, 1.0, false,
         {0, 0, 400, 300}},
        {"and not clamped in full screen", {0, 0, 531, 398}, {400, 300}, 1.0, true, {80, 49, 400, 300}},
        {"zoomed in past 100% comes back about the middle", {-1000, -800, 8000, 6000}, {4000, 3000}, 1.0, false,
         {-338, -301, 4000, 3000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomToActualSize(c.bounds, c.natural, c.dpr, kArea, c.fullScreen), c.expected) << c.name;
}

TEST(Geometry, ZoomInPercentOfScreenPixels) {
    EXPECT_DOUBLE_EQ(ZoomPercent(QSize(4000, 3000), QSize(4000, 3000), 1.0), 100.0);
    EXPECT_DOUBLE_EQ(ZoomPercent(QSize(2000, 1500), QSize(4000, 3000), 2.0), 100.0) << "device pixels count";
    EXPECT_EQ(ZoomSuffix(150.0), " 150%");
    EXPECT_EQ(ZoomSuffix(ZoomPercent(QSize(584, 437), QSize(1600, 1200), 1.0)), " 37%");
    EXPECT_EQ(ZoomSuffix(2.54), " 2.5%") << "one decimal below 10%";
    EXPECT_EQ(ZoomSuffix(9.96), " 10%");
}

} // namespace
} // namespace telvarin::viewer
