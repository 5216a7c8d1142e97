#pragma once
// The hand-over channel between a second instance and the running one: a
// Unix-domain stream socket ("QWX-Handover") in the user's run-time folder.
//
// Both ends check the other with SO_PEERCRED: the peer must run as the same
// user and from the same program file (/proc/<pid>/exe), so that no other
// program can pose as the viewer or feed it paths.
//
// The message is the raw bytes of one path (or option word), at most
// kMaxHandoverBytes; a longer name is sent as an empty message, which the
// receiver treats as "show the window, open nothing". The sender then closes
// its writing side and waits (at most kHandoverWaitMs) until the receiver has
// closed the connection: the receiver checks the sender while it still runs.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace telvarin::platform {

inline constexpr int kMaxHandoverBytes = 255;
inline constexpr int kHandoverWaitMs = 2000;

enum class HandoverResult {
    Delivered,     // the running instance took the message
    NoServer,      // nothing listens on the socket
    PeerRejected,  // the listener is not this program run by this user
    Failed,        // any other socket error, or the path is too long for a socket
};

// Why a peer was refused; empty when it was accepted.
QString checkPeer(int socketFd);

// The second instance's side. Blocks for at most about kHandoverWaitMs.
HandoverResult sendHandover(const QString& socketPath, const QByteArray& message);

// The running instance's side: listens on the socket and emits received() on
// the user-interface thread, once per accepted, checked connection. Reading is
// non-blocking, so a silent client cannot stall the window (it is dropped after
// kHandoverWaitMs).
class HandoverServer : public QObject {
    Q_OBJECT
public:
    explicit HandoverServer(QObject* parent = nullptr);
    ~HandoverServer() override;

    // Binds and listens. A stale socket file is removed first; call this only
    // while holding the instance lock. The socket file gets mode 0600.
    bool listen(const QString& socketPath, QString* error = nullptr);
    void close();

signals:
    // message: at most kMaxHandoverBytes bytes; empty when the sender's name
    // was empty or too long.
    void received(const QByteArray& message);
    // A connection was refused by the peer check (for diagnostics and tests).
    void rejected(const QString& reason);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    void onAcceptable();
};

} // namespace telvarin::platform
