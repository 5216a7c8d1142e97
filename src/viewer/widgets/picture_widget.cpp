#include "viewer/widgets/picture_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace telvarin::viewer {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void PictureWidget::setPicture(const QImage& image) {
    image_ = image;
    tiles_.clear();
    update();
}

void PictureWidget::setTiles(QSize natural, const QList<PictureTile>& tiles) {
    if (tiles.isEmpty() && tiles_.isEmpty()) return;
    natural_ = natural;
    tiles_ = tiles;
    update();
}

void PictureWidget::paintEvent(QPaintEvent* e) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Always the whole picture to the whole bounds: the painter's clip keeps
    // the work to what is exposed (a zoomed picture far larger than the area
    // costs what the area shows), and a partial repaint samples exactly as a
    // full one, so no seam appears where a dialog was.
    p.drawImage(QRectF(rect()), image_);
    if (!tiles_.isEmpty() && !natural_.isEmpty()) {
        const double sx = double(width()) / natural_.width(), sy = double(height()) / natural_.height();
        for (const PictureTile& t : tiles_) {
            const QRectF target(t.region.x() * sx, t.region.y() * sy, t.region.width() * sx, t.region.height() * sy);
            if (target.intersects(QRectF(e->rect()))) p.drawImage(target, t.image);
        }
    }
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
