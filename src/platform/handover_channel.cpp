#include "platform/handover_channel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace telvarin::platform {
namespace {

// The program file behind a process. A program file replaced while it runs
// reads as "<path> (deleted)"; the path is what identifies the program, as the
// module path does on the platforms with window classes.
QByteArray exeOf(const QByteArray& procPid) {
    char buf[4096];
    const QByteArray link = "/proc/" + procPid + "/exe";
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    QByteArray path(buf, static_cast<int>(n));
    static const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted)) path.chop(deleted.size());
    return path;
}

bool fillAddress(const QString& path, sockaddr_un& addr, socklen_t& len) {
    const QByteArray p = QFile::encodeName(path);
    if (p.isEmpty() || static_cast<size_t>(p.size()) >= sizeof addr.sun_path) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(p.size()) + 1);
    return true;
}

int remainingMs(const QElapsedTimer& t, int budget) {
    const qint64 left = budget - t.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

QString checkPeer(int fd) {
    ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return QStringLiteral("peer credentials unavailable");
    if (cred.uid != ::geteuid()) return QStringLiteral("peer runs as another user (uid %1)").arg(cred.uid);
    if (cred.pid <= 0) return QStringLiteral("peer process unknown");
    const QByteArray mine = exeOf("self");
    const QByteArray theirs = exeOf(QByteArray::number(cred.pid));
    if (mine.isEmpty() || theirs.isEmpty()) return QStringLiteral("program file of a peer unreadable");
    if (mine != theirs)
        return QStringLiteral("peer is another program (%1)").arg(QFile::decodeName(theirs));
    return {};
}

HandoverResult sendHandover(const QString& socketPath, const QByteArray& message) {
    sockaddr_un addr;
    socklen_t alen = 0;
    if (!fillAddress(socketPath, addr, alen)) return HandoverResult::Failed;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandoverResult::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), alen) != 0) {
        return (errno == ENOENT || errno == ECONNREFUSED) ? HandoverResult::NoServer
                                                           : HandoverResult::Failed;
    }
    if (!checkPeer(fd).isEmpty()) return HandoverResult::PeerRejected;

    // A name the receiver could not hold arrives empty: the window is shown and
    // nothing is opened.
    const QByteArray payload = message.size() > kMaxHandoverBytes ? QByteArray() : message;
    qsizetype sent = 0;
    while (sent < payload.size()) {
        const ssize_t n = ::send(fd, payload.constData() + sent, static_cast<size_t>(payload.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return HandoverResult::Failed;
        }
        sent += n;
    }
    ::shutdown(fd, SHUT_WR);

    // Wait for the receiver to close, so that it can still read our
    // credentials and program file when it checks us.
    QElapsedTimer t;
    t.start();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, remainingMs(t, kHandoverWaitMs));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return HandoverResult::Failed;  // the receiver did not answer in time
        char sink[64];
        const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n == 0) return HandoverResult::Delivered;
        if (n < 0 && errno != EINTR) return HandoverResult::Failed;
    }
}

struct HandoverServer::Impl {
    int listenFd = -1;
    QString path;
    std::unique_ptr<QSocketNotifier> acceptNotifier;
};

namespace {

// One accepted, checked connection being read without blocking.
class Connection : public QObject {
public:
    Connection(int fd, HandoverServer* server) : QObject(server), fd_(fd), server_(server) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { onReadable(); });
        QTimer::singleShot(kHandoverWaitMs, this, [this] { finish(false); });
    }
    ~Connection() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void onReadable() {
        char buf[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                // Keep one byte more than allowed, to tell "too long" from "full".
                const qsizetype room = kMaxHandoverBytes + 1 - data_.size();
                if (room > 0) data_.append(buf, static_cast<qsizetype>(std::min<ssize_t>(n, room)));
                continue;
            }
            if (n == 0) {
                finish(true);
                return;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            finish(false);
            return;
        }
    }

    void finish(bool complete) {
        if (done_) return;
        done_ = true;
        notifier_->setEnabled(false);
        ::close(fd_);  // the sender is waiting for this
        fd_ = -1;
        if (complete) {
            if (data_.size() > kMaxHandoverBytes) data_.clear();
            emit server_->received(data_);
        }
        deleteLater();
    }

    int fd_;
    HandoverServer* server_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray data_;
    bool done_ = false;
};

} // namespace

HandoverServer::HandoverServer(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}

HandoverServer::~HandoverServer() {
    close();
}

bool HandoverServer::listen(const QString& socketPath, QString* error) {
    close();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        if (d_->listenFd >= 0) ::close(d_->listenFd);
        d_->listenFd = -1;
        return false;
    };
    sockaddr_un addr;
    socklen_t alen = 0;
    if (!fillAddress(socketPath, addr, alen)) return fail(QStringLiteral("socket path too long"));
    d_->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d_->listenFd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // We hold the instance lock, so any socket file left here is a dead
    // instance's; a file of another kind is left alone and binding fails.
    struct stat st {};
    if (::lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(addr.sun_path);
    const mode_t old = ::umask(0077);
    const int rc = ::bind(d_->listenFd, reinterpret_cast<sockaddr*>(&addr), alen);
    ::umask(old);
    if (rc != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::listen(d_->listenFd, 8) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    d_->path = socketPath;
    d_->acceptNotifier = std::make_unique<QSocketNotifier>(d_->listenFd, QSocketNotifier::Read);
    connect(d_->acceptNotifier.get(), &QSocketNotifier::activated, this, [this] { onAcceptable(); });
    return true;
}

void HandoverServer::close() {
    d_->acceptNotifier.reset();
    if (d_->listenFd >= 0) {
        ::close(d_->listenFd);
        d_->listenFd = -1;
        ::unlink(QFile::encodeName(d_->path).constData());
    }
    d_->path.clear();
}

void HandoverServer::onAcceptable() {
    for (;;) {
        const int fd = ::accept4(d_->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: nothing more to accept
        }
        const QString why = checkPeer(fd);
        if (!why.isEmpty()) {
            ::close(fd);
            emit rejected(why);
            continue;
        }
        new Connection(fd, this);
    }
}

} // namespace telvarin::platform
