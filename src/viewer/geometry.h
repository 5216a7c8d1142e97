#pragma once
// Where the picture sits in the picture area and how large it is drawn: the
// fit at opening, zooming about a point (click, Ctrl) and about the pointer
// (wheel), panning (Shift + arrows) and the full-screen centring. All zoom and
// pan state is the picture's bounds; nothing else is kept.
//
// Units: pixels. Bounds are relative to the picture area and may be negative
// or extend past it. Pure arithmetic, any thread.

#include <QRect>
#include <QSize>
#include <QString>

namespace telvarin::viewer {

inline constexpr long double kClickZoom = 1.1L;
inline constexpr double kWheelZoomBase = 1.08;
inline constexpr int kWheelNotch = 120;
inline constexpr int kPanDivisor = 30;
inline constexpr double kStripAspect = 10;  // wider than this (W / H) counts as a strip
inline constexpr int kStripMinHeight = 60;
inline constexpr int kStripWidthMargin = 2;

// Spanish; FitResult carries them in the user's language.
inline constexpr char kFitSuffix[] = QT_TRANSLATE_NOOP("viewer", " Ajustada");
inline constexpr char kPartialFitSuffix[] = QT_TRANSLATE_NOOP("viewer", " Parcialmente Ajustada");

struct FitResult {
    QSize size;     // the drawn size
    QString suffix; // appended to the status line: kFitSuffix, kPartialFitSuffix or empty
};

// The size a W x H picture is drawn at when opened in an area PW x AH (AH: the
// height left above the status panel). Fitted only when autoAjustar and
// fitOverride differ; a picture that fits is never enlarged. Sizes round to the
// nearest integer, ties to even. `natural` must have a non-zero height.
FitResult FitPicture(QSize natural, QSize area, bool autoAjustar, bool fitOverride);

// The bounds after a click (or the Ctrl key) at (x, y) of the picture:
// each side times 1.1, truncated; the point moves to the middle of the area
// (areaFull: the whole area, status panel included); in the window a
// positive left or top is clamped to 0, in full screen nothing is.
QRect ZoomAtPoint(const QRect& bounds, int x, int y, QSize areaFull, bool fullScreen);

// The bounds after a wheel turn of `delta` (120 a notch; the exponent is
// delta div 120) with the pointer at `pointer` (area coordinates): the size
// times 1.08^n truncated, the picture point under the pointer kept in place.
QRect WheelZoom(const QRect& bounds, int delta, QPoint pointer);

// The bounds after Shift + an arrow key (Qt::Key_Up, Down, Left or Right): the
// picture moves by its height or width div 30; Up moves it down.
QRect Pan(const QRect& bounds, int key);

// The bounds at 100%: one pixel of the picture on one pixel of the screen,
// `devicePixelRatio` screen pixels to a unit of the bounds (rounded to the
// nearest unit, at least 1). The picture point at the middle of the area
// (areaFit: the area above the status panel, or the screen in full screen)
// stays there; in the window a positive left or top is clamped to 0, as a
// click's zoom is.
QRect ZoomToActualSize(const QRect& bounds, QSize natural, double devicePixelRatio, QSize areaFit, bool fullScreen);

// The zoom of bounds of `drawn` units for a picture of `natural` pixels, in
// percent of the screen's own pixels (100 at 1:1 on the screen). 0 for an
// empty natural size.
double ZoomPercent(QSize drawn, QSize natural, double devicePixelRatio);

// The status line's words for a zoom: " 150%", " 33%", one decimal below
// 10% (" 2.5%"). The leading blank separates it from the size text.
QString ZoomSuffix(double percent);

// Full screen: the picture centred on a screen of `screen` pixels; a picture
// larger than the screen gets negative offsets (div truncates toward zero).
QPoint CentreOnScreen(QSize picture, QSize screen);

// A picture's zoom and place, carried to the next picture while walking
// (the setting "keep zoom and position"): how large it is drawn against its
// natural size, and which point of it lies at the middle of the view, as
// fractions of its drawn width and height.
struct KeptView {
    double zoom = 1;
    double centreX = 0.5;
    double centreY = 0.5;
};

// What `bounds` show of a picture of `natural` size (not empty) in a view of
// `view` pixels (the area above the status panel, or the screen).
KeptView ViewOf(const QRect& bounds, QSize natural, QSize view);

// The bounds that show a picture of `natural` size as `kept` says: each side
// times the zoom (rounded, at least 1 pixel), its kept point at the middle of
// the view. Nothing is clamped: the place is the user's.
QRect BoundsFor(const KeptView& kept, QSize natural, QSize view);

} // namespace telvarin::viewer
