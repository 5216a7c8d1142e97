#pragma once
// The wait spinner of a video opening: twelve dots in a ring, one of them
// highlighted, turning clockwise while the selection settles (mode 1, blue)
// and counter-clockwise while a video is decrypted (mode 2, dark green); and
// of a picture that takes long to decode (mode 3, dark grey, turning as mode 2).
// Dot 0 lies straight below the centre; rising numbers run counter-clockwise
// on screen.
//
// Pure functions on QImage (Qt Gui); any thread.

#include <QColor>
#include <QImage>
#include <QSize>

namespace telvarin::viewer {

enum class WaitMode : int { Off = 0, Settle = 1, Decrypt = 2, Decode = 3 };

inline constexpr int kWaitPanelSize = 100;
inline constexpr int kSettleTickMs = 80;
inline constexpr int kDecryptTickMs = 50;
inline constexpr int kSpinnerDots = 12;

// The next highlighted dot: one back in Settle mode, one on otherwise,
// wrapping within 0..11.
int NextSpinnerPosition(int position, WaitMode mode);

// The highlight colour of a mode: blue (0, 0, 255) in Settle, dark grey
// (96, 96, 96) in Decode, dark green (0, 128, 0) otherwise.
QColor SpinnerHighlight(WaitMode mode);

// Centre of dot i in a picture of `size`: trunc(sin(i 2pi/12) 32) + w/2,
// trunc(cos(i 2pi/12) 32) + h/2.
QPoint SpinnerDotCentre(int i, QSize size);

// The whole picture: background, then the twelve filled dots (each in the
// box from centre - 5 to centre + 6), light grey (233, 233, 233) but the
// highlighted one.
QImage DrawSpinner(QSize size, int position, WaitMode mode, const QColor& background);

} // namespace telvarin::viewer
