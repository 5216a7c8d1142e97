#pragma once
// A Unix-domain stream socket that answers framed requests of other programs
// run by the same user: the file-request channel's transport.
//
// A frame is kind (uint32 little-endian), length (uint32 little-endian), then
// that many bytes. A client may send several requests on one connection;
// each gets the answer the handler gives, in order. The socket file is made
// with mode 0600, and every connection's peer is checked with SO_PEERCRED: a
// process of another user is dropped before anything is read.
//
// Everything runs on the thread that owns the object (socket notifiers); the
// handler is called there and may answer later (its work done on another
// thread), so that a long answer never holds that thread up. Nothing a client
// does can make the server hold more than its limits:
//   - one request per connection is worked on at a time: the next frame is
//     read only once the answer to the one before is sent, and a connection
//     keeps at most one request's bytes unread; a client that pipelines
//     requests without reading the answers waits in its own socket buffers;
//   - at most `maxOutstanding` requests of all connections together are being
//     answered or have answers not yet sent (each answer's size is the
//     handler's to bound);
//   - at most `maxConnections` connections at once; more wait in the listen
//     queue, and a refused descriptor (EMFILE and the like) pauses accepting
//     for a moment instead of waking the thread again at once;
//   - a connection on which nothing moved for `idleMs` (no byte read or
//     written, no answer being prepared) is closed.
// Answers' bytes are wiped from memory once sent or dropped (they may be
// plain bytes of encrypted files).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace telvarin::platform {

struct Frame {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> bytes;
};

// The wire form of a frame.
std::vector<std::uint8_t> encodeFrame(const Frame& frame);

// Splits the frames at the start of `in`: those complete are appended to
// *frames and their bytes counted in the result. A frame longer than
// maxRequestBytes sets *oversized and ends the parse (the connection must go).
// At most maxFrames are taken.
std::size_t parseFrames(const std::uint8_t* in, std::size_t size, std::uint32_t maxRequestBytes, std::size_t maxFrames,
                        std::vector<Frame>* frames, bool* oversized);

struct FrameServerLimits {
    std::uint32_t maxRequestBytes = 64 * 1024;  // a longer request closes its connection
    int maxConnections = 16;
    int maxOutstanding = 2;
    int idleMs = 10000;
    int acceptPauseMs = 200;
};

class FrameServer final : public QObject {
    Q_OBJECT
public:
    // Gives the answer to one request, once, on the server's thread; nothing:
    // no answer, the connection goes on with its next request. Calling it
    // after the connection has gone only wipes the answer.
    using Reply = std::function<void(std::optional<Frame> answer)>;
    // Called once per request; may call reply at once or later.
    using Handler = std::function<void(const Frame& request, Reply reply)>;

    explicit FrameServer(QObject* parent = nullptr, FrameServerLimits limits = {});
    ~FrameServer() override;  // close()

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const FrameServerLimits& limits() const { return limits_; }

    // Binds with mode 0600 and listens. A socket already there that still
    // answers, or whose listen queue is full, is left to its program (false);
    // one that refuses connections, a crash's leftover, is removed first. The
    // probe never waits. Call it only for a name in the private folder.
    bool listen(const QString& socketPath, QString* error = nullptr);
    // Drops every connection, closes and removes the socket.
    void close();
    bool listening() const { return listenFd_ >= 0; }
    const QString& path() const { return path_; }
    int connectionCount() const { return static_cast<int>(connections_.size()); }

signals:
    // A connection was dropped before anything was read, and why.
    void rejected(const QString& why);

private:
    struct Connection;
    void acceptAll();
    void updateAccepting();
    void readFrom(Connection& c);
    // Takes the connection's next request when it has a whole one and a
    // place among the outstanding requests is free.
    void serveNext(Connection& c);
    // From the event loop: serves waiting connections in turn (never
    // recursively from an answer, whatever the number of queued requests).
    void schedulePump();
    void answered(std::uint64_t id, std::optional<Frame> answer);
    void writeTo(Connection& c);
    void drop(Connection& c);
    void dropIdle();
    Connection* find(std::uint64_t id);
    int outstanding() const;

    FrameServerLimits limits_;
    Handler handler_;
    int listenFd_ = -1;
    QString path_;
    QSocketNotifier* listenNotifier_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    bool acceptPaused_ = false;
    bool pumpScheduled_ = false;
    std::uint64_t nextId_ = 1;
    std::uint64_t lastServed_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace telvarin::platform
