// Which sessions let the program read the screen and move the pointer: an X11
// server of its own only. Elsewhere the pixel readout falls back on the
// program's own drawing and the vexing cursor stays still.

#include <gtest/gtest.h>

#include "platform/desktop/screen_access.h"

namespace telvarin::platform {
namespace {

TEST(ScreenAccess, OnlyAnX11SessionOfItsOwn) {
    const struct {
        const char* platform;
        bool waylandDisplay;
        const char* sessionType;
        bool reachable;
    } cases[] = {
        {"xcb", false, "x11", true},
        {"xcb", false, "", true},           // a bare X server (Xvfb, a remote display)
        {"xcb", true, "wayland", false},    // Xwayland in a Wayland session
        {"xcb", true, "", false},           // Xwayland, the session type unset
        {"xcb", false, "wayland", false},   // Xwayland, WAYLAND_DISPLAY dropped
        {"wayland", true, "wayland", false},
        {"wayland-egl", true, "wayland", false},
        {"offscreen", false, "", false},
        {"vnc", false, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenAndPointerReachable(QString::fromLatin1(c.platform), c.waylandDisplay,
                                            QByteArrayView(c.sessionType)),
                  c.reachable)
            << c.platform << " " << c.waylandDisplay << " " << c.sessionType;
}

} // namespace
} // namespace telvarin::platform
