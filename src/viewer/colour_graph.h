#pragma once
// The running colour graph: while Shift is held over a picture, the red,
// green and blue of the screen pixel under the pointer are plotted as three
// traces in a small window, two pixels to the right per sample; at the right
// edge the graph is wiped and starts again from the left. The window's caption
// shows the latest values as "[R=255 G=0 B=0]".
//
// This is what to draw for each sample; the window (widgets/frm_grafico.*)
// only draws it.
//
// Units: client pixels of the graph window, y growing downwards.
// Pure logic, any thread.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace telvarin::viewer {

// The graph window's client area.
inline constexpr int kGraphClientWidth = 442;
inline constexpr int kGraphClientHeight = 164;
// Where it opens: this far left of the screen's right edge (besides its own
// width), and this far below the screen's top.
inline constexpr int kGraphRightMargin = 100;
inline constexpr int kGraphTop = 10;
inline constexpr int kGraphStep = 2;  // pixels per sample
inline constexpr std::array<int, 5> kGraphGridValues = {0, 63, 127, 192, 255};

// The y of channel value v (0..255) in a client area `clientHeight` high: 0
// lies 5 pixels above the bottom edge, 255 five pixels below the top.
int GraphLevel(int v, int clientHeight);

// The top-left of a graph window first opened on a screen with that geometry.
QPoint GraphWindowPosition(const QRect& screen);

class ColourGraph {
public:
    struct Line {
        QColor pen;
        QPoint from, to;
    };
    struct Plot {
        bool wiped = false;                 // clear the area and draw the grid; the sample was dropped
        std::optional<std::array<Line, 3>> lines;  // red, green, blue traces
        std::optional<QString> caption;     // the window's new caption
    };

    explicit ColourGraph(QSize client = {kGraphClientWidth, kGraphClientHeight}) : client_(client) {}

    // The graph wiped: the next sample only sets the starting point.
    void clear() { lastX_ = 0; }
    // One sample.
    Plot plot(QColor colour);

    QSize client() const { return client_; }

private:
    QSize client_;
    int lastX_ = 0;
    int lastRed_ = 0, lastGreen_ = 0, lastBlue_ = 0;
};

} // namespace telvarin::viewer
