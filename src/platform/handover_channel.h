#pragma once
// The hand-over channel between a second instance and the running one: a
// Unix-domain stream socket ("QWX-Handover") beside the instance lock.
//
// Both ends check the other with SO_PEERCRED: the peer must run as the same
// user and from the same program file (/proc/<pid>/exe), so that no other
// program can pose as the viewer or feed it paths.
//
// One connection carries one message: the raw bytes of one path or option
// word, at most kMaxHandoverBytes; a longer name is sent as an empty message,
// which the receiver treats as "show the window, open nothing". The sender
// then closes its writing side and waits for the receiver's answer, one byte
// (kHandoverAccepted), sent once the message is safely queued. The sender is
// still connected while the receiver checks it, so a sender that ends right
// after is never mistaken for a stranger.
//
// The receiver runs on a thread of its own from listen() to close(): a window
// busy decoding, listing or showing a modal box never makes a hand-over wait
// or fail. Messages are queued until a sink is attached (setSink), so that a
// hand-over that comes in while the window is still being built is kept.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace telvarin::platform {

inline constexpr int kMaxHandoverBytes = 255;
// How long the receiver waits for a connected sender's message, and the sender
// for the receiver's answer, milliseconds. The receiver answers at once unless
// its process is stopped or starved; after this the sender opens the path
// itself.
inline constexpr int kHandoverWaitMs = 5000;
inline constexpr char kHandoverAccepted = 'A';

enum class HandoverResult {
    Delivered,     // the running instance queued the message
    NoServer,      // nothing listens, or the listener closed without answering (it is ending)
    PeerRejected,  // the listener is not this program run by this user
    NotAnswered,   // the listener took the connection but did not answer in time
    Failed,        // any other socket error, or the path is too long for a socket
};

// How long a sender keeps trying a listener whose queue is full,
// milliseconds.
inline constexpr int kConnectWaitMs = 1000;
// Connections the receiver holds at once; more wait in the listen queue until
// one ends (a silent one is dropped after kHandoverWaitMs).
inline constexpr int kMaxHandoverConnections = 32;
// How long the receiver stops accepting after the system refused it a
// descriptor (EMFILE and the like), milliseconds: the pending connection
// stays in the queue and would otherwise wake it again at once.
inline constexpr int kAcceptPauseMs = 200;

// What the receiver makes of one connection's bytes, however they arrive:
// the bytes in order, of which it keeps one more than a message may hold, and
// at the end the message, or an empty one when it was too long.
class HandoverMessageReader {
public:
    void append(const char* data, qsizetype n);
    QByteArray finish() const;

private:
    QByteArray data_;
};

// Why the peer of a connected socket was refused; empty when it was accepted.
// A running copy of this program hides its program file from every other
// process (it is not dumpable); `lockHolder`, the process that holds the
// instance lock (0: none), is accepted as this program when its program file
// cannot be read.
QString checkPeer(int socketFd, qint64 lockHolder = 0);

// The second instance's side: connects without blocking, checks the listener
// (lockHolder as for checkPeer), sends, and waits at most answerWaitMs for
// the answer.
HandoverResult sendHandover(const QString& socketPath, const QByteArray& message,
                            int answerWaitMs = kHandoverWaitMs, qint64 lockHolder = 0);

class HandoverServer {
public:
    // Called on the receiver's thread, once per accepted message, in arrival
    // order; it must be quick and thread-safe (posting an event is).
    using Sink = std::function<void(const QByteArray& message)>;
    using RejectReport = std::function<void(const QString& reason)>;

    HandoverServer();
    ~HandoverServer();  // close()
    HandoverServer(const HandoverServer&) = delete;
    HandoverServer& operator=(const HandoverServer&) = delete;

    // Binds (mode 0600), listens and starts the receiver thread. A stale socket
    // file is removed first: call this only while holding the instance lock.
    bool listen(const QString& socketPath, QString* error = nullptr);

    // Attaches the sink; messages queued so far go to it first, on the calling
    // thread, before this returns. nullptr detaches (messages queue again).
    void setSink(Sink sink);
    // Refused connections are reported here (diagnostics, tests).
    void setRejectReport(RejectReport report);

    // Stops the thread, closes and removes the socket. A sender connected at
    // that moment gets no answer and tries again (it may become the first
    // instance). Messages still queued (no sink was attached) are returned.
    std::vector<QByteArray> close();

    bool listening() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace telvarin::platform
