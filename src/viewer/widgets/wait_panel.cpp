#include "viewer/widgets/wait_panel.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>

namespace telvarin::viewer {

WaitPanel::WaitPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlWait"));
    setAutoFillBackground(true);
    imWait = new QLabel(this);
    imWait->setObjectName(QStringLiteral("imWait"));
    imWait->setAlignment(Qt::AlignCenter);
    hide();
}

void WaitPanel::showAt(const QRect& bounds, const QColor& colour) {
    setGeometry(bounds);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    raise();
    show();
}

void WaitPanel::setPicture(const QImage& picture) {
    imWait->setPixmap(QPixmap::fromImage(picture));
    imWait->repaint();
}

void WaitPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    imWait->setGeometry(rect());
}

} // namespace telvarin::viewer
