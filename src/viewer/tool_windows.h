#pragma once
// What full screen and the pointer tools ask of the windows: the full-screen
// window, the quick-button window, the graph window, the pointer and the
// screen. The main form implements it; tests implement it with a recorder.
// Every call is a plain order: when and why are the controller's.
//
// Coordinates are the desktop's, in pixels. Thread: user-interface thread.

#include <QColor>
#include <QPoint>
#include <QRect>

#include <optional>

namespace telvarin::viewer {

class ToolWindows {
public:
    virtual ~ToolWindows() = default;

    // Full screen begins: a new black borderless window, on top, over the
    // whole screen the main window is on; the picture area moves into it
    // (black, without its status panel) and keys and the wheel on it go to
    // the main window's handlers. Leaving is WindowPort::leaveFullScreen.
    virtual void enterFullScreen() = 0;

    // The quick-button window: its screen rectangle while it exists; made
    // when missing and shown at `rect`; closed and freed.
    virtual std::optional<QRect> quickButtonsRect() const = 0;
    virtual void showQuickButtons(const QRect& rect) = 0;
    virtual void closeQuickButtons() = 0;

    // The graph window: one sample plotted (made and placed on first use; a
    // hidden one is shown with a wiped graph first); hidden.
    virtual void showGraphSample(QColor colour) = 0;
    virtual void hideGraph() = 0;

    // The picture's pointer: the crosshair while the pixel readout runs, the
    // open hand otherwise.
    virtual void setPictureCursor(bool crosshair) = 0;
    // The colour the screen shows at `global`; where the display server keeps
    // the screen to itself, the program's own drawing of the picture area
    // there (what the screen shows at a point of that area).
    virtual QColor pixelAt(QPoint global) const = 0;
    // Whether the display server lets the program put the pointer somewhere.
    virtual bool pointerMovable() const = 0;
    virtual void movePointer(QPoint global) = 0;

    // On screen: the picture area, the file list, the screen the main window is on.
    virtual QRect pictureAreaRect() const = 0;
    virtual QRect listRect() const = 0;
    virtual QRect screenRect() const = 0;
};

} // namespace telvarin::viewer
