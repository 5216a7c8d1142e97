#pragma once
// The notification-area icon: a double click asks for the window, the context
// request (right button) asks the program to end. Where the desktop has no
// notification area, available() is false and the icon is never shown; the
// window then minimises instead of hiding, so it stays reachable.
//
// Thread: the user-interface thread.

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace telvarin::platform {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // tip: shown on hover; cut to 63 characters, as the icon's tip field holds.
    TrayIcon(const QIcon& icon, const QString& tip, QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool available();

    void show();
    void remove();
    bool visible() const;
    QString tip() const;

signals:
    void doubleClicked();
    void contextRequested();

private:
    QSystemTrayIcon* icon_ = nullptr;
};

inline constexpr int kTrayTipMaxChars = 63;

} // namespace telvarin::platform
