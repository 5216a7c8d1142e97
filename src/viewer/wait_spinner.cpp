#include "viewer/wait_spinner.h"

#include <QPainter>

#include <cmath>

namespace telvarin::viewer {

int NextSpinnerPosition(int position, WaitMode mode) {
    position += mode == WaitMode::Settle ? -1 : 1;
    if (position >= kSpinnerDots) position = 0;
    if (position < 0) position = kSpinnerDots - 1;
    return position;
}

QColor SpinnerHighlight(WaitMode mode) {
    if (mode == WaitMode::Settle) return QColor(0, 0, 255);
    if (mode == WaitMode::Decode) return QColor(96, 96, 96);
    return QColor(0, 128, 0);
}

QPoint SpinnerDotCentre(int i, QSize size) {
    const double angle = i * 2.0 * M_PI / kSpinnerDots;
    return {static_cast<int>(std::trunc(std::sin(angle) * 32)) + size.width() / 2,
            static_cast<int>(std::trunc(std::cos(angle) * 32)) + size.height() / 2};
}

QImage DrawSpinner(QSize size, int position, WaitMode mode, const QColor& background) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor grey(233, 233, 233);
    for (int i = 0; i < kSpinnerDots; ++i) {
        const QColor fill = i == position ? SpinnerHighlight(mode) : grey;
        p.setPen(fill);
        p.setBrush(fill);
        const QPoint c = SpinnerDotCentre(i, size);
        // The box (c - 5) to (c + 6) holds the dot without its right and
        // bottom edge: 11 pixels across, outline included.
        p.drawEllipse(QRect(c.x() - 5, c.y() - 5, 10, 10));
    }
    return image;
}

} // namespace telvarin::viewer
