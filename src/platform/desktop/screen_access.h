#pragma once
// The screen's pixels and the pointer, as far as the display server lets a
// program reach them. An X11 display does: a pixel of the screen is read
// with QScreen::grabWindow and the pointer is put with QCursor::setPos. A
// Wayland compositor keeps both to itself (a program sees neither the
// screen nor other programs' windows and cannot warp the pointer), also for
// X11 programs it runs through Xwayland; there both answer false and the
// callers fall back on what the program draws itself, or do nothing.
//
// Coordinates are the desktop's, in pixels. Thread: the user-interface thread.

#include <QByteArrayView>
#include <QColor>
#include <QPoint>
#include <QStringView>

#include <optional>

namespace telvarin::platform {

// The display server lets the program read the screen's pixels and move the
// pointer (an X11 session). Decided once, from the running platform and the
// session's environment.
bool screenAndPointerReachable();

// The decision itself: platformName is QGuiApplication::platformName()
// ("xcb", "wayland", "offscreen", ...); waylandDisplay: WAYLAND_DISPLAY is
// set; sessionType: XDG_SESSION_TYPE. Only an X11 platform outside a Wayland
// session reaches them.
bool screenAndPointerReachable(QStringView platformName, bool waylandDisplay, QByteArrayView sessionType);

// The colour the screen shows at `global`; nothing where it cannot be read.
std::optional<QColor> screenPixel(QPoint global);

// Puts the pointer at `global`; does nothing where that is not allowed.
void movePointer(QPoint global);

} // namespace telvarin::platform
