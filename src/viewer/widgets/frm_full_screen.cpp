#include "viewer/widgets/frm_full_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

namespace telvarin::viewer {

TFrmFullScreen::TFrmFullScreen(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmFullScreen"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    lblTexto = new QLabel(this);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    lblTexto->setTextFormat(Qt::PlainText);
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(kBannerFontPixels);
    lblTexto->setFont(f);
    lblTexto->hide();
}

void TFrmFullScreen::takePanel(QWidget* panel) {
    panel_ = panel;
    panel->setParent(this);
    panel->setGeometry(rect());
    panel->show();
    lblTexto->raise();
}

void TFrmFullScreen::releasePanel() {
    panel_ = nullptr;
}

void TFrmFullScreen::showOn(QScreen* screen) {
    // The geometry first: it puts the window on that screen before it maps,
    // and without a window manager it is all that makes it cover the screen.
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TFrmFullScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (panel_) panel_->setGeometry(rect());
    centreLabel();
}

void TFrmFullScreen::keyPressEvent(QKeyEvent* e) {
    if (OnForwardKeyDown) OnForwardKeyDown(e->key(), e->modifiers());
    e->accept();
}

void TFrmFullScreen::wheelEvent(QWheelEvent* e) {
    // The wheel's position passed as a copy: the handler may move things.
    const QPoint global = e->globalPosition().toPoint();
    if (OnForwardMouseWheel && OnForwardMouseWheel(e->angleDelta().y(), global)) e->accept();
    else e->ignore();
}

void TFrmFullScreen::centreLabel() {
    lblTexto->adjustSize();
    lblTexto->move((width() - lblTexto->width()) / 2, (height() - lblTexto->height()) / 2);
}

void TFrmFullScreen::showBanner(const QString& text, int grey) {
    if (panel_) panel_->hide();
    lblTexto->setText(text);
    centreLabel();
    setBannerGrey(grey);
    lblTexto->show();
    lblTexto->raise();
}

void TFrmFullScreen::setBannerGrey(int grey) {
    QPalette p = lblTexto->palette();
    p.setColor(QPalette::WindowText, QColor(grey, grey, grey));
    lblTexto->setPalette(p);
    lblTexto->repaint();
}

void TFrmFullScreen::hideBanner() {
    lblTexto->hide();
    if (panel_) panel_->show();
}

} // namespace telvarin::viewer
