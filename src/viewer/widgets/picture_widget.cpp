#include "viewer/widgets/picture_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace telvarin::viewer {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void PictureWidget::setPicture(const QImage& image) {
    image_ = image;
    update();
}

void PictureWidget::paintEvent(QPaintEvent* e) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the part of the picture under the damaged area is scaled: a zoomed
    // picture much larger than the area costs what the area shows.
    const QRectF target(rect());
    const qreal sx = image_.width() / target.width(), sy = image_.height() / target.height();
    const QRectF dirty = QRectF(e->rect()).intersected(target);
    const QRectF source(dirty.left() * sx, dirty.top() * sy, dirty.width() * sx, dirty.height() * sy);
    p.drawImage(dirty, image_, source);
    if (painted_) painted_();
}

void PictureWidget::mousePressEvent(QMouseEvent* e) {
    emit mousePressed(e->position().toPoint(), e->button());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved(e->position().toPoint(), e->modifiers());
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* e) {
    emit mouseReleased(e->position().toPoint(), e->button(), e->modifiers());
}

} // namespace telvarin::viewer
