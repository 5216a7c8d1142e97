#include "platform/handover_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The program file behind a process. A program file replaced while it runs
// reads as "<path> (deleted)"; the path is what identifies the program.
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
    const QByteArray p = encodePath(path);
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

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

} // namespace

void HandoverMessageReader::append(const char* data, qsizetype n) {
    // Keep one byte more than allowed, to tell "too long" from "full".
    const qsizetype room = kMaxHandoverBytes + 1 - data_.size();
    if (room > 0 && n > 0) data_.append(data, std::min(n, room));
}

QByteArray HandoverMessageReader::finish() const {
    return data_.size() > kMaxHandoverBytes ? QByteArray() : data_;
}

QString checkPeer(int fd, qint64 lockHolder) {
    ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return QStringLiteral("peer credentials unavailable");
    if (cred.uid != ::geteuid()) return QStringLiteral("peer runs as another user (uid %1)").arg(cred.uid);
    if (cred.pid <= 0) return QStringLiteral("peer process unknown");
    const QByteArray mine = exeOf("self");
    const QByteArray theirs = exeOf(QByteArray::number(cred.pid));
    // A copy of this program that keeps its memory to itself hides its program
    // file even from the same user; the running copy is then known by the
    // instance lock it holds, in a folder nobody else can write to.
    if (theirs.isEmpty() && lockHolder > 0 && cred.pid == lockHolder) return {};
    if (mine.isEmpty() || theirs.isEmpty()) return QStringLiteral("program file of a peer unreadable");
    if (mine != theirs) return QStringLiteral("peer is another program (%1)").arg(displayText(decodePath(theirs)));
    return {};
}

HandoverResult sendHandover(const QString& socketPath, const QByteArray& message, int answerWaitMs,
                            qint64 lockHolder) {
    sockaddr_un addr;
    socklen_t alen = 0;
    if (!fillAddress(socketPath, addr, alen)) return HandoverResult::Failed;
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.fd < 0) return HandoverResult::Failed;

    QElapsedTimer t;
    t.start();
    // A Unix socket connects at once or, with a full backlog, says EAGAIN;
    // it never blocks here. A full backlog is tried again for a short while
    // only: a running copy empties its queue at once, a squatter never does.
    const int connectWaitMs = std::min(answerWaitMs, kConnectWaitMs);
    for (;;) {
        if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&addr), alen) == 0) break;
        if (errno == EINTR) continue;
        if (errno == ENOENT || errno == ECONNREFUSED) return HandoverResult::NoServer;
        if (errno != EAGAIN || remainingMs(t, connectWaitMs) == 0) return HandoverResult::Failed;
        ::usleep(10000);
    }
    if (!checkPeer(sock.fd, lockHolder).isEmpty()) return HandoverResult::PeerRejected;

    // A name the receiver could not hold arrives empty: the window is shown and
    // nothing is opened. The message is far below a socket buffer, so it goes
    // out whole while the receiver is still busy or stopped.
    const QByteArray payload = message.size() > kMaxHandoverBytes ? QByteArray() : message;
    qsizetype sent = 0;
    while (sent < payload.size()) {
        const ssize_t n = ::send(sock.fd, payload.constData() + sent, static_cast<size_t>(payload.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{sock.fd, POLLOUT, 0};
                if (::poll(&p, 1, remainingMs(t, answerWaitMs)) <= 0) return HandoverResult::NotAnswered;
                continue;
            }
            return errno == EPIPE || errno == ECONNRESET ? HandoverResult::NoServer : HandoverResult::Failed;
        }
        sent += n;
    }
    ::shutdown(sock.fd, SHUT_WR);

    for (;;) {
        pollfd p{sock.fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, remainingMs(t, answerWaitMs));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return HandoverResult::NotAnswered;
        char answer = 0;
        const ssize_t n = ::recv(sock.fd, &answer, 1, 0);
        if (n == 1) return answer == kHandoverAccepted ? HandoverResult::Delivered : HandoverResult::Failed;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Closed without an answer: the receiver is ending (or refused us,
        // which the server check above makes unlikely).
        return HandoverResult::NoServer;
    }
}

struct HandoverServer::Impl {
    struct Connection {
        Fd fd;
        HandoverMessageReader message;
        Clock::time_point deadline;
    };

    Fd listenFd;
    Fd stopFd;  // eventfd: written by close() to end the thread
    QString path;
    std::thread thread;

    std::mutex mutex;  // guards sink, rejectReport and queue
    Sink sink;
    RejectReport rejectReport;
    std::deque<QByteArray> queue;

    void run();
    // Accepts what waits, up to the cap; false when the system refused a
    // descriptor (accepting pauses for kAcceptPauseMs).
    bool accept(std::vector<Connection>& conns);
    // Reads what is there; true when the connection is finished (EOF or error).
    static bool read(Connection& c, bool& complete);
    void deliver(const QByteArray& message);
    void reject(const QString& why) {
        std::lock_guard lock(mutex);
        if (rejectReport) rejectReport(why);
    }
};

void HandoverServer::Impl::run() {
    std::vector<Connection> conns;
    std::vector<pollfd> fds;
    Clock::time_point acceptFrom{};  // accepting paused until then
    for (;;) {
        fds.clear();
        const auto now = Clock::now();
        // At the cap, or after the system refused a descriptor, the listen
        // queue keeps what comes; it is not watched meanwhile, so a full
        // descriptor table never makes this loop spin.
        const bool accepting = conns.size() < static_cast<std::size_t>(kMaxHandoverConnections) && now >= acceptFrom;
        fds.push_back({stopFd.fd, POLLIN, 0});
        fds.push_back({accepting ? listenFd.fd : -1, POLLIN, 0});
        int timeout = -1;
        auto until = [&](Clock::time_point t) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
            const int left = ms > 0 ? static_cast<int>(ms) + 1 : 0;
            if (timeout < 0 || left < timeout) timeout = left;
        };
        if (!accepting && now < acceptFrom) until(acceptFrom);
        for (const Connection& c : conns) {
            fds.push_back({c.fd.fd, POLLIN, 0});
            until(c.deadline);
        }
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        if (rc < 0 && errno != EINTR) return;
        if (fds[0].revents != 0) return;  // close() asked us to stop
        if (fds[1].revents != 0 && !accept(conns)) acceptFrom = Clock::now() + std::chrono::milliseconds(kAcceptPauseMs);

        const auto after = Clock::now();
        for (std::size_t i = 0; i < conns.size();) {
            Connection& c = conns[i];
            bool done = false, complete = false;
            const std::size_t slot = i + 2;
            if (slot < fds.size() && fds[slot].fd == c.fd.fd && fds[slot].revents != 0) done = read(c, complete);
            if (!done && after >= c.deadline) done = true;  // a silent client is dropped
            if (done && complete) {
                deliver(c.message.finish());
                // The answer tells the sender the path is in good hands.
                [[maybe_unused]] const ssize_t n = ::send(c.fd.fd, &kHandoverAccepted, 1, MSG_NOSIGNAL);
            }
            if (done) {
                conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
                // The poll slots no longer line up with the list; the rest
                // waits for the next round (poll reports them again).
                fds.clear();
                continue;
            }
            ++i;
        }
    }
}

bool HandoverServer::Impl::accept(std::vector<Connection>& conns) {
    while (conns.size() < static_cast<std::size_t>(kMaxHandoverConnections)) {
        Fd fd(::accept4(listenFd.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (fd.fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // EAGAIN: nothing more to accept. EMFILE, ENFILE, ENOBUFS,
            // ENOMEM: the connection stays queued; try again after a pause.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // Checked now, while the sender still waits for its answer and its
        // process certainly exists.
        const QString why = checkPeer(fd.fd);
        if (!why.isEmpty()) {
            reject(why);
            continue;
        }
        conns.push_back({std::move(fd), {}, Clock::now() + std::chrono::milliseconds(kHandoverWaitMs)});
    }
    return true;
}

bool HandoverServer::Impl::read(Connection& c, bool& complete) {
    char buf[512];
    for (;;) {
        const ssize_t n = ::recv(c.fd.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c.message.append(buf, static_cast<qsizetype>(n));
            continue;
        }
        if (n == 0) {
            complete = true;
            return true;
        }
        if (errno == EINTR) continue;
        return !(errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void HandoverServer::Impl::deliver(const QByteArray& message) {
    std::lock_guard lock(mutex);
    if (sink) sink(message);
    else queue.push_back(message);
}

HandoverServer::HandoverServer() : d_(std::make_unique<Impl>()) {}

HandoverServer::~HandoverServer() {
    close();
}

bool HandoverServer::listen(const QString& socketPath, QString* error) {
    close();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        d_->listenFd.reset();
        d_->stopFd.reset();
        return false;
    };
    auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    sockaddr_un addr;
    socklen_t alen = 0;
    if (!fillAddress(socketPath, addr, alen)) return fail(QStringLiteral("socket path too long"));
    d_->listenFd = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (d_->listenFd.fd < 0) return fail(systemError());
    // We hold the instance lock, so any socket file left here is a dead
    // instance's; a file of another kind is left alone and binding fails.
    struct stat st {};
    if (::lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(addr.sun_path);
    const mode_t old = ::umask(0077);
    const int rc = ::bind(d_->listenFd.fd, reinterpret_cast<sockaddr*>(&addr), alen);
    ::umask(old);
    if (rc != 0) return fail(systemError());
    // Many files opened at once from a file manager are many starts at once.
    if (::listen(d_->listenFd.fd, SOMAXCONN) != 0) return fail(systemError());
    d_->stopFd = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (d_->stopFd.fd < 0) return fail(systemError());
    d_->path = socketPath;
    d_->thread = std::thread([impl = d_.get()] { impl->run(); });
    return true;
}

void HandoverServer::setSink(Sink sink) {
    std::lock_guard lock(d_->mutex);
    d_->sink = std::move(sink);
    if (!d_->sink) return;
    while (!d_->queue.empty()) {
        d_->sink(d_->queue.front());
        d_->queue.pop_front();
    }
}

void HandoverServer::setRejectReport(RejectReport report) {
    std::lock_guard lock(d_->mutex);
    d_->rejectReport = std::move(report);
}

std::vector<QByteArray> HandoverServer::close() {
    if (d_->thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(d_->stopFd.fd, &one, sizeof one);
        d_->thread.join();
    }
    if (d_->listenFd.fd >= 0) {
        d_->listenFd.reset();
        ::unlink(encodePath(d_->path).constData());
    }
    d_->stopFd.reset();
    d_->path.clear();
    std::lock_guard lock(d_->mutex);
    std::vector<QByteArray> left(d_->queue.begin(), d_->queue.end());
    d_->queue.clear();
    return left;
}

bool HandoverServer::listening() const {
    return d_->listenFd.fd >= 0;
}

} // namespace telvarin::platform
