#pragma once
// The main window's private messages: numbered events posted to its queue, so
// that each runs after the event being handled has finished. Threads and the
// hand-over channel post them the same way.

#include <QByteArray>
#include <QEvent>

class QObject;

namespace telvarin {

inline constexpr int WM_HANDOVER = 1024;          // payload: the handed-over name
inline constexpr int WM_TRAYICON = 1025;          // lParam: the mouse action below
inline constexpr int WM_PAGEUP_AGAIN = 1026;      // wParam: selected index when posted
inline constexpr int WM_PAGEDOWN_AGAIN = 1027;    // wParam: selected index when posted
inline constexpr int WM_CHECK_FULLSCREEN = 1028;
inline constexpr int WM_REPLAY = 1029;
inline constexpr int WM_FOLDER_CHANGED = 1147;
inline constexpr int WM_PASSWORD_QUERY = 7993;
inline constexpr int WM_COPYDATA = 74;

// Mouse actions carried by WM_TRAYICON.
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightButtonUp = 517;

class ViewerMessage : public QEvent {
public:
    ViewerMessage(int number, qint64 wParam, qint64 lParam, QByteArray payload = {})
        : QEvent(eventType()), number(number), wParam(wParam), lParam(lParam), payload(std::move(payload)) {}

    // The one event type all private messages share; the number tells them apart.
    static QEvent::Type eventType();

    const int number;
    const qint64 wParam;
    const qint64 lParam;
    const QByteArray payload;
};

// Posts a message to target's queue (thread-safe).
void postViewerMessage(QObject* target, int number, qint64 wParam = 0, qint64 lParam = 0, QByteArray payload = {});

} // namespace telvarin
