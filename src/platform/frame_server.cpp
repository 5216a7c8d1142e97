#include "platform/frame_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>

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

} // namespace

std::vector<std::uint8_t> encodeFrame(const Frame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + frame.bytes.size());
    appendLe32(out, frame.kind);
    appendLe32(out, static_cast<std::uint32_t>(frame.bytes.size()));
    out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    return out;
}

struct FrameServer::Connection {
    int fd = -1;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;
    bool closing = false;  // drop once the answers are out
};

FrameServer::FrameServer(QObject* parent) : QObject(parent) {}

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
    // A socket that still answers belongs to a running copy and is left
    // alone; one that does not is a crash's leftover and goes.
    if (const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); probe >= 0) {
        const bool live = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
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
    if (listenFd_ < 0) return;
    delete listenNotifier_;
    listenNotifier_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(encodePath(path_).constData());
    path_.clear();
}

void FrameServer::acceptAll() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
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
        c->fd = fd;
        Connection* raw = c.get();
        c->reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        c->writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        c->writer->setEnabled(false);
        connect(c->reader, &QSocketNotifier::activated, this, [this, raw] { readFrom(*raw); });
        connect(c->writer, &QSocketNotifier::activated, this, [this, raw] { writeTo(*raw); });
        connections_.push_back(std::move(c));
    }
}

void FrameServer::readFrom(Connection& c) {
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c.in.insert(c.in.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of the client's requests (or an error): finish the answers owed.
        c.closing = true;
        c.reader->setEnabled(false);
        break;
    }
    // Every whole frame gets its answer, in order.
    QPointer<FrameServer> alive(this);
    std::size_t used = 0;
    while (c.in.size() - used >= kHeaderBytes) {
        const std::uint32_t length = readLe32(c.in.data() + used + 4);
        if (length > kMaxRequestBytes) {
            drop(c);
            return;
        }
        if (c.in.size() - used < kHeaderBytes + length) break;
        Frame request;
        request.kind = readLe32(c.in.data() + used);
        request.bytes.assign(c.in.begin() + static_cast<std::ptrdiff_t>(used + kHeaderBytes),
                             c.in.begin() + static_cast<std::ptrdiff_t>(used + kHeaderBytes + length));
        used += kHeaderBytes + length;
        std::optional<Frame> answer = handler_ ? handler_(request) : std::nullopt;
        if (!alive) return;  // the handler closed the server
        if (answer) {
            std::vector<std::uint8_t> wire = encodeFrame(*answer);
            wipe(answer->bytes);
            c.out.insert(c.out.end(), wire.begin(), wire.end());
            wipe(wire);
        }
    }
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(used));
    writeTo(c);
}

void FrameServer::writeTo(Connection& c) {
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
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
    if (c.closing) drop(c);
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
}

} // namespace telvarin::platform
