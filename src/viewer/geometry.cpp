#include "viewer/geometry.h"

#include <QCoreApplication>
#include <Qt>

#include <algorithm>
#include <cmath>

#include "text/rounding.h"

namespace telvarin::viewer {
namespace {

int nearest(double v) {
    return static_cast<int>(text::roundHalfEvenToInt(v));
}

} // namespace

FitResult FitPicture(QSize natural, QSize area, bool autoAjustar, bool fitOverride) {
    const int W = natural.width(), H = natural.height();
    const int PW = area.width(), AH = area.height();
    if (autoAjustar == fitOverride) return {natural, {}};
    if (PW >= W && AH >= H) return {natural, {}};
    const double r = static_cast<double>(W) / static_cast<double>(H);
    const QString fitted = QCoreApplication::translate("viewer", kFitSuffix);
    if (static_cast<double>(PW) / AH >= r) return {QSize(nearest(AH * r), AH), fitted};
    if (r > kStripAspect && (PW - kStripWidthMargin) / r < kStripMinHeight)
        return {QSize(nearest(kStripMinHeight * r), kStripMinHeight),
                QCoreApplication::translate("viewer", kPartialFitSuffix)};
    return {QSize(PW, nearest(PW / r)), fitted};
}

QRect ZoomAtPoint(const QRect& bounds, int x, int y, QSize areaFull, bool fullScreen) {
    const int width = static_cast<int>(std::trunc(bounds.width() * kClickZoom));
    const int height = static_cast<int>(std::trunc(bounds.height() * kClickZoom));
    int left = areaFull.width() / 2 - static_cast<int>(std::trunc(x * kClickZoom));
    int top = areaFull.height() / 2 - static_cast<int>(std::trunc(y * kClickZoom));
    if (!fullScreen) {
        if (left > 0) left = 0;
        if (top > 0) top = 0;
    }
    return QRect(left, top, width, height);
}

QRect WheelZoom(const QRect& bounds, int delta, QPoint pointer) {
    const int n = delta / kWheelNotch;
    const double f = std::pow(kWheelZoomBase, n);
    const int w0 = bounds.width(), h0 = bounds.height();
    const int width = static_cast<int>(std::trunc(f * w0));
    const int height = static_cast<int>(std::trunc(f * h0));
    int left = bounds.left(), top = bounds.top();
    if (w0 != 0 && h0 != 0) {
        left -= static_cast<int>(std::trunc(static_cast<double>((pointer.x() - left) * (width - w0)) / w0));
        top -= static_cast<int>(std::trunc(static_cast<double>((pointer.y() - top) * (height - h0)) / h0));
    }
    return QRect(left, top, width, height);
}

QRect Pan(const QRect& bounds, int key) {
    QRect r = bounds;
    switch (key) {
    case Qt::Key_Up: r.moveTop(r.top() + r.height() / kPanDivisor); break;
    case Qt::Key_Down: r.moveTop(r.top() - r.height() / kPanDivisor); break;
    case Qt::Key_Left: r.moveLeft(r.left() + r.width() / kPanDivisor); break;
    case Qt::Key_Right: r.moveLeft(r.left() - r.width() / kPanDivisor); break;
    default: break;
    }
    return r;
}

QRect ZoomToActualSize(const QRect& bounds, QSize natural, double devicePixelRatio, QSize areaFit, bool fullScreen) {
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int width = std::max(1, static_cast<int>(std::lround(natural.width() / dpr)));
    const int height = std::max(1, static_cast<int>(std::lround(natural.height() / dpr)));
    const double cx = areaFit.width() / 2.0, cy = areaFit.height() / 2.0;
    // The fraction of the picture under the middle, kept there.
    const double fx = bounds.width() > 0 ? (cx - bounds.left()) / bounds.width() : 0.5;
    const double fy = bounds.height() > 0 ? (cy - bounds.top()) / bounds.height() : 0.5;
    int left = static_cast<int>(std::lround(cx - fx * width));
    int top = static_cast<int>(std::lround(cy - fy * height));
    if (!fullScreen) {
        if (left > 0) left = 0;
        if (top > 0) top = 0;
    }
    return QRect(left, top, width, height);
}

double ZoomPercent(QSize drawn, QSize natural, double devicePixelRatio) {
    if (natural.width() <= 0) return 0;
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return 100.0 * drawn.width() * dpr / natural.width();
}

QString ZoomSuffix(double percent) {
    return u' ' + QString::number(percent, 'f', percent < 9.95 ? 1 : 0) + u'%';
}

QPoint CentreOnScreen(QSize picture, QSize screen) {
    return QPoint((screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2);
}

KeptView ViewOf(const QRect& bounds, QSize natural, QSize view) {
    KeptView k;
    if (natural.isEmpty() || bounds.isEmpty()) return k;
    k.zoom = static_cast<double>(bounds.width()) / natural.width();
    k.centreX = (view.width() / 2.0 - bounds.left()) / bounds.width();
    k.centreY = (view.height() / 2.0 - bounds.top()) / bounds.height();
    return k;
}

QRect BoundsFor(const KeptView& kept, QSize natural, QSize view) {
    // Sizes stay far inside int, however large a kept zoom was.
    const auto side = [&kept](int n) { return static_cast<int>(std::clamp(std::round(n * kept.zoom), 1.0, 1e9)); };
    const int w = side(natural.width());
    const int h = side(natural.height());
    const auto place = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
    const int left = place(view.width() / 2.0 - kept.centreX * w);
    const int top = place(view.height() / 2.0 - kept.centreY * h);
    return QRect(left, top, w, h);
}

} // namespace telvarin::viewer
