#include "viewer/colour_graph.h"

namespace telvarin::viewer {

int GraphLevel(int v, int clientHeight) {
    return clientHeight - 5 - v * (clientHeight - 10) / 255;
}

QPoint GraphWindowPosition(const QRect& screen) {
    return QPoint(screen.left() + screen.width() - kGraphClientWidth - kGraphRightMargin, screen.top() + kGraphTop);
}

ColourGraph::Plot ColourGraph::plot(QColor colour) {
    Plot out;
    const int red = colour.red(), green = colour.green(), blue = colour.blue();
    const int x = lastX_ + kGraphStep;
    if (x >= client_.width()) {
        clear();
        out.wiped = true;
        return out;
    }
    if (lastX_ > 0) {
        const int h = client_.height();
        auto line = [&](QColor pen, int from, int to) {
            return Line{pen, QPoint(lastX_, GraphLevel(from, h)), QPoint(x, GraphLevel(to, h))};
        };
        out.lines = std::array<Line, 3>{line(Qt::red, lastRed_, red), line(Qt::green, lastGreen_, green),
                                        line(Qt::blue, lastBlue_, blue)};
        out.caption = QStringLiteral("[R=%1 G=%2 B=%3]").arg(red).arg(green).arg(blue);
    }
    lastX_ = x;
    lastRed_ = red;
    lastGreen_ = green;
    lastBlue_ = blue;
    return out;
}

} // namespace telvarin::viewer
