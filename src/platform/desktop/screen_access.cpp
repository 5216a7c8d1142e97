#include "platform/desktop/screen_access.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace telvarin::platform {

bool screenAndPointerReachable(QStringView platformName, bool waylandDisplay, QByteArrayView sessionType) {
    if (platformName != QLatin1String("xcb")) return false;
    // Xwayland: an X11 connection inside a Wayland session still cannot see
    // the compositor's screen or move its pointer.
    return !waylandDisplay && sessionType != QByteArrayView("wayland");
}

bool screenAndPointerReachable() {
    static const bool reachable =
        screenAndPointerReachable(QGuiApplication::platformName(), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
                                  qgetenv("XDG_SESSION_TYPE"));
    return reachable;
}

std::optional<QColor> screenPixel(QPoint global) {
    if (!screenAndPointerReachable()) return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) return std::nullopt;
    // The whole screen (window 0), at the point's place on that screen.
    const QPoint at = global - screen->geometry().topLeft();
    const QPixmap pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1);
    if (pixel.isNull()) return std::nullopt;
    return pixel.toImage().pixelColor(0, 0);
}

void movePointer(QPoint global) {
    if (screenAndPointerReachable()) QCursor::setPos(global);
}

} // namespace telvarin::platform
