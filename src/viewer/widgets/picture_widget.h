#pragma once
// Imagen: the picture control. It draws its picture stretched to its own
// bounds, smoothly; the bounds are the whole zoom and pan state and may lie
// partly outside the picture area. Pointer events go to the owner.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

#include "viewer/tiles.h"

namespace telvarin::viewer {

class PictureWidget final : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);

    // Null: nothing is drawn. A new picture drops the tiles.
    void setPicture(const QImage& image);
    const QImage& picture() const { return image_; }
    // Finer pieces drawn over the picture, placed by the picture's own size
    // `natural` (its regions are in those pixels).
    void setTiles(QSize natural, const QList<PictureTile>& tiles);

    // Called once after each paint that drew a picture (tests, benchmarks).
    void setPaintedHook(std::function<void()> hook) { painted_ = std::move(hook); }

signals:
    void mousePressed(QPoint pos, Qt::MouseButton button);
    void mouseMoved(QPoint pos, Qt::KeyboardModifiers modifiers);
    void mouseReleased(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    QSize natural_;
    QList<PictureTile> tiles_;
    std::function<void()> painted_;
};

} // namespace telvarin::viewer
