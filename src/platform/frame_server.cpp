#include "platform/frame_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

constexpr std::size_t kHeaderBytes = 8;

std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites the bytes, then frees them: an answer may hold plain bytes.
void wipe(std::vector<std::uint8_t>& v) {
    if (!v.empty()) {
        volatile std::uint8_t* p = v.data();
        for (std::size_t i = 0; i < v.size(); ++i) p[i] = 0;
    }
    std::vector<std::uint8_t>().swap(v);
}

QString systemError(const char* step) {
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

bool descriptorShortage(int err) {
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

} // namespace

std::vector<std::uint8_t> encodeFrame(const Frame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + frame.bytes.size());
    appendLe32(out, frame.kind);
    appendLe32(out, static_cast<std::uint32_t>(frame.bytes.size()));
    out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    return out;
}

std::size_t parseFrames(const std::uint8_t* in, std::size_t size, std::uint32_t maxRequestBytes, std::size_t maxFrames,
                        std::vector<Frame>* frames, bool* oversized) {
    *oversized = false;
    std::size_t used = 0;
    std::size_t taken = 0;
    while (taken < maxFrames && size - used >= kHeaderBytes) {
        const std::uint32_t length = readLe32(in + used + 4);
        if (length > maxRequestBytes) {
            *oversized = true;
            break;
        }
        if (size - used - kHeaderBytes < length) break;
        Frame f;
        f.kind = readLe32(in + used);
        f.bytes.assign(in + used + kHeaderBytes, in + used + kHeaderBytes + length);
        frames->push_back(std::move(f));
        used += kHeaderBytes + length;
        ++taken;
    }
    return used;
}

struct FrameServer::Connection {
    std::uint64_t id = 0;
    int fd = -1;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    std::vector<std::uint8_t> in;   // at most one request's bytes
    std::vector<std::uint8_t> out;  // the answer being sent
    std::size_t sent = 0;
    bool working = false;  // a request is with the handler
    bool closing = false;  // the client sent its last request: drop once answered
    QElapsedTimer quiet;   // since anything last moved
};

FrameServer::FrameServer(QObject* parent, FrameServerLimits limits) : QObject(parent), limits_(limits) {
    idleTimer_ = new QTimer(this);
    idleTimer_->setInterval(std::max(50, limits_.idleMs / 4));
    connect(idleTimer_, &QTimer::timeout, this, [this] { dropIdle(); });
}

FrameServer::~FrameServer() {
    close();
}

bool FrameServer::listen(const QString& socketPath, QString* error) {
    close();
    const QByteArray p = encodePath(socketPath);
    sockaddr_un addr {};
    if (p.isEmpty() || static_cast<std::size_t>(p.size()) >= sizeof addr.sun_path) {
        if (error) *error = QStringLiteral("the socket's path is too long");
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = systemError("socket");
        return false;
    }
    // A socket that still answers belongs to a running program and is left
    // alone; so is one whose queue is full (a blocking probe would wait for
    // it for ever). One that refuses connections is a crash's leftover.
    if (const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); probe >= 0) {
        int rc;
        do {
            rc = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        } while (rc != 0 && errno == EINTR);
        const bool live = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
        ::close(probe);
        if (live) {
            if (error) *error = QStringLiteral("%1 is in use by a running program").arg(displayText(socketPath));
            ::close(fd);
            return false;
        }
    }
    ::unlink(p.constData());
    // The file is made 0600 from the start: nobody else may ever connect.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        if (error) *error = systemError(bound != 0 ? "bind" : "listen");
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = socketPath;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { acceptAll(); });
    return true;
}

void FrameServer::close() {
    while (!connections_.empty()) drop(*connections_.back());
    idleTimer_->stop();
    if (listenFd_ < 0) return;
    delete listenNotifier_;
    listenNotifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    acceptPaused_ = false;
    ::unlink(encodePath(path_).constData());
    path_.clear();
}

void FrameServer::updateAccepting() {
    if (listenNotifier_)
        listenNotifier_->setEnabled(!acceptPaused_ && connectionCount() < limits_.maxConnections);
}

void FrameServer::acceptAll() {
    while (connectionCount() < limits_.maxConnections) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (descriptorShortage(errno)) {
                // The connection stays queued and the socket readable: watching
                // it now would wake this thread again at once.
                acceptPaused_ = true;
                QTimer::singleShot(limits_.acceptPauseMs, this, [this] {
                    acceptPaused_ = false;
                    updateAccepting();
                });
            }
            break;
        }
        ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
            cred.uid != ::geteuid()) {
            ::close(fd);
            emit rejected(QStringLiteral("a process of another user (uid %1)").arg(cred.uid));
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->id = nextId_++;
        c->fd = fd;
        c->quiet.start();
        Connection* raw = c.get();
        c->reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        c->writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        c->writer->setEnabled(false);
        connect(c->reader, &QSocketNotifier::activated, this, [this, raw] { readFrom(*raw); });
        connect(c->writer, &QSocketNotifier::activated, this, [this, raw] { writeTo(*raw); });
        connections_.push_back(std::move(c));
    }
    updateAccepting();
    if (!connections_.empty() && !idleTimer_->isActive()) idleTimer_->start();
}

void FrameServer::readFrom(Connection& c) {
    // One request's bytes at most: the rest waits in the client's socket.
    const std::size_t room = kHeaderBytes + limits_.maxRequestBytes;
    std::uint8_t buf[4096];
    while (c.in.size() < room) {
        const ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, room - c.in.size()), MSG_DONTWAIT);
        if (n > 0) {
            c.in.insert(c.in.end(), buf, buf + n);
            c.quiet.restart();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of the client's requests (or an error): finish the answers owed.
        c.closing = true;
        break;
    }
    serveNext(c);
}

int FrameServer::outstanding() const {
    int n = 0;
    for (const auto& c : connections_)
        if (c->working || c->sent < c->out.size()) ++n;
    return n;
}

void FrameServer::serveNext(Connection& c) {
    const std::size_t room = kHeaderBytes + limits_.maxRequestBytes;
    const bool busy = c.working || c.sent < c.out.size();
    if (!busy && outstanding() < limits_.maxOutstanding) {
        std::vector<Frame> frames;
        bool oversized = false;
        const std::size_t used = parseFrames(c.in.data(), c.in.size(), limits_.maxRequestBytes, 1, &frames, &oversized);
        if (oversized) {
            drop(c);
            return;
        }
        if (!frames.empty()) {
            c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(used));
            c.working = true;
            c.reader->setEnabled(!c.closing && c.in.size() < room);
            const std::uint64_t id = c.id;
            QPointer<FrameServer> self(this);
            Reply reply = [self, id](std::optional<Frame> answer) {
                if (self) self->answered(id, std::move(answer));
                else if (answer) wipe(answer->bytes);
            };
            Frame request = std::move(frames.front());
            if (handler_) handler_(request, std::move(reply));
            else reply(std::nullopt);
            wipe(request.bytes);
            return;  // `c` may be gone: answered() carries on
        }
        if (c.closing) {
            drop(c);  // nothing whole is left and nothing more will come
            return;
        }
    }
    // Read on only while there is room for one request; what a client sends
    // beyond that waits in its own socket.
    c.reader->setEnabled(!c.closing && c.in.size() < room);
}

void FrameServer::schedulePump() {
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] {
        pumpScheduled_ = false;
        // Round robin: the connections after the one served last go first.
        std::vector<std::uint64_t> order;
        for (const auto& c : connections_) order.push_back(c->id);
        std::stable_partition(order.begin(), order.end(), [this](std::uint64_t id) { return id > lastServed_; });
        for (const std::uint64_t id : order) {
            if (outstanding() >= limits_.maxOutstanding) break;
            Connection* c = find(id);
            if (!c || c->working || c->sent < c->out.size() || c->in.size() < kHeaderBytes) continue;
            lastServed_ = id;
            serveNext(*c);
        }
    }, Qt::QueuedConnection);
}

void FrameServer::answered(std::uint64_t id, std::optional<Frame> answer) {
    Connection* c = find(id);
    if (!c) {
        if (answer) wipe(answer->bytes);
        return;
    }
    c->working = false;
    c->quiet.restart();
    if (!answer) {
        schedulePump();
        return;
    }
    c->out = encodeFrame(*answer);
    wipe(answer->bytes);
    c->sent = 0;
    writeTo(*c);
}

void FrameServer::writeTo(Connection& c) {
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
            c.quiet.restart();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            c.writer->setEnabled(true);  // the rest when the client reads
            return;
        }
        drop(c);  // the client has gone
        return;
    }
    wipe(c.out);
    c.sent = 0;
    c.writer->setEnabled(false);
    // A place is free: the next request, of this connection or another.
    if (c.closing && c.in.size() < kHeaderBytes) {
        drop(c);
        return;
    }
    c.reader->setEnabled(!c.closing);
    schedulePump();
}

FrameServer::Connection* FrameServer::find(std::uint64_t id) {
    for (const auto& c : connections_)
        if (c->id == id) return c.get();
    return nullptr;
}

void FrameServer::dropIdle() {
    for (std::size_t i = connections_.size(); i-- > 0;) {
        Connection& c = *connections_[i];
        // A whole request waiting for its turn is not idle: its client waits
        // for us.
        const bool waiting = c.in.size() >= kHeaderBytes && c.in.size() - kHeaderBytes >= readLe32(c.in.data() + 4);
        if (!c.working && !waiting && c.quiet.elapsed() >= limits_.idleMs) drop(c);
    }
    if (connections_.empty()) idleTimer_->stop();
}

void FrameServer::drop(Connection& c) {
    // Later: this may run inside one of their own signals.
    c.reader->setEnabled(false);
    c.writer->setEnabled(false);
    c.reader->deleteLater();
    c.writer->deleteLater();
    ::close(c.fd);
    wipe(c.out);
    wipe(c.in);
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [&](const std::unique_ptr<Connection>& p) { return p.get() == &c; });
    if (it != connections_.end()) connections_.erase(it);
    updateAccepting();
    // A request of this connection may have held a place others wait for.
    if (listenFd_ >= 0) schedulePump();
}

} // namespace telvarin::platform
