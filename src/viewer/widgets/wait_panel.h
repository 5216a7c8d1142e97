#pragma once
// pnlWait with its picture imWait: the wait spinner's panel over the picture
// area. It only shows what the video opening draws (viewer/wait_spinner.h).
//
// Thread: the user-interface thread.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

class QLabel;

namespace telvarin::viewer {

class WaitPanel final : public QWidget {
    Q_OBJECT
public:
    explicit WaitPanel(QWidget* parent = nullptr);

    // Placed at `bounds` in its parent, coloured, raised above its siblings
    // and shown.
    void showAt(const QRect& bounds, const QColor& colour);
    // imWait's picture, drawn at once.
    void setPicture(const QImage& picture);

    QLabel* imWait = nullptr;  // fills the panel

protected:
    void resizeEvent(QResizeEvent* e) override;
};

} // namespace telvarin::viewer
