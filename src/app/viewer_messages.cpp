#include "app/viewer_messages.h"

#include <QCoreApplication>

namespace telvarin {

QEvent::Type ViewerMessage::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void postViewerMessage(QObject* target, int number, qint64 wParam, qint64 lParam, QByteArray payload) {
    QCoreApplication::postEvent(target, new ViewerMessage(number, wParam, lParam, std::move(payload)));
}

} // namespace telvarin
