#include "platform/desktop/tray_icon.h"

#include <QSystemTrayIcon>

namespace telvarin::platform {

TrayIcon::TrayIcon(const QIcon& icon, const QString& tip, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(icon, this)) {
    icon_->setToolTip(tip.left(kTrayTipMaxChars));
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) emit doubleClicked();
        else if (r == QSystemTrayIcon::Context) emit contextRequested();
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    if (available()) icon_->show();
}

void TrayIcon::remove() {
    icon_->hide();
}

bool TrayIcon::visible() const {
    return icon_->isVisible();
}

QString TrayIcon::tip() const {
    return icon_->toolTip();
}

} // namespace telvarin::platform
