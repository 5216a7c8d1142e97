#pragma once
// A Unix-domain stream socket that answers framed requests of other programs
// run by the same user: the file-request channel's transport.
//
// A frame is kind (uint32 little-endian), length (uint32 little-endian), then
// that many bytes. A client may send several requests on one connection;
// each gets the answer the handler returns, in order. The socket file is
// made with mode 0600, and every connection's peer is checked with
// SO_PEERCRED: a process of another user is dropped before anything is read.
//
// Everything runs on the thread that owns the object (socket notifiers), so
// the handler may use that thread's state; answers are sent without blocking
// it, and their bytes are wiped from memory once sent or dropped (they may be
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

namespace telvarin::platform {

struct Frame {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> bytes;
};

// The wire form of a frame.
std::vector<std::uint8_t> encodeFrame(const Frame& frame);

class FrameServer final : public QObject {
    Q_OBJECT
public:
    // A request's bytes at most; a longer one closes its connection.
    static constexpr std::uint32_t kMaxRequestBytes = 64 * 1024;

    // The answer to one request; nothing: no answer, the connection stays.
    using Handler = std::function<std::optional<Frame>(const Frame& request)>;

    explicit FrameServer(QObject* parent = nullptr);
    ~FrameServer() override;  // close()

    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Binds with mode 0600 and listens. A socket already there that still
    // answers is left to its program (false); one that does not, a crash's
    // leftover, is removed first. Call it only for a name in the private
    // folder.
    bool listen(const QString& socketPath, QString* error = nullptr);
    // Drops every connection, closes and removes the socket.
    void close();
    bool listening() const { return listenFd_ >= 0; }
    const QString& path() const { return path_; }

signals:
    // A connection was dropped before anything was read, and why.
    void rejected(const QString& why);

private:
    struct Connection;
    void acceptAll();
    void readFrom(Connection& c);
    void writeTo(Connection& c);
    void drop(Connection& c);

    Handler handler_;
    int listenFd_ = -1;
    QString path_;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace telvarin::platform
