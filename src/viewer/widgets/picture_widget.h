#pragma once
// Imagen: the picture control. It draws its picture stretched to its own
// bounds, smoothly; the bounds are the whole zoom and pan state and may lie
// partly outside the picture area. Pointer events go to the owner.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QWidget>

#include <functional>

namespace telvarin::viewer {

class PictureWidget final : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);

    // Null: nothing is drawn.
    void setPicture(const QImage& image);
    const QImage& picture() const { return image_; }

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
    std::function<void()> painted_;
};

} // namespace telvarin::viewer
