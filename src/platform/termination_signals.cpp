#include "platform/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include <QSocketNotifier>

namespace telvarin::platform {
namespace {

int g_pipe[2] = {-1, -1};
// The watchdog's own pipe, never closed: the ordinary pipe goes with the
// TerminationSignals object, the watchdog outlives it.
int g_watch[2] = {-1, -1};
int g_disarm = -1;  // eventfd, written once the ordinary end is done
std::atomic<int> g_pending{0};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signo) {
    const int saved = errno;
    g_pending.fetch_add(1, std::memory_order_relaxed);
    const unsigned char b = static_cast<unsigned char>(signo);
    if (g_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    }
    if (g_watch[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_watch[1], &b, 1);
    }
    errno = saved;
}

void restoreDefaults() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

// Waits up to ms for fd to become readable; true when it did.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;  // the wait starts over; good enough for a last resort
        return rc > 0;
    }
}

} // namespace

bool installTerminationHandlers() {
    if (g_pipe[0] >= 0) return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (g_watch[0] < 0 && ::pipe2(g_watch, O_CLOEXEC | O_NONBLOCK) != 0) g_watch[0] = g_watch[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
    return true;
}

bool terminationPending() {
    return g_pending.load(std::memory_order_relaxed) > 0;
}

void startTerminationWatchdog(std::function<void()> lastWords, int graceMs) {
    static std::once_flag once;
    std::call_once(once, [&] {
        if (!installTerminationHandlers() || g_watch[0] < 0) return;
        g_disarm = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (g_disarm < 0) return;
        std::thread([lastWords = std::move(lastWords), graceMs] {
            // The first signal starts the grace; the ordinary end stops it.
            pollfd p[2] = {{g_watch[0], POLLIN, 0}, {g_disarm, POLLIN, 0}};
            for (;;) {
                const int rc = ::poll(p, 2, -1);
                if (rc < 0 && errno == EINTR) continue;
                if (rc < 0 || p[1].revents != 0) return;
                if (p[0].revents != 0) break;
            }
            if (readable(g_disarm, graceMs)) return;
            std::fprintf(stderr,
                         "telvarin: the program did not end within %d ms of the termination signal; ending it now "
                         "(settings not saved)\n",
                         graceMs);
            if (lastWords) lastWords();
            ::_exit(kWatchdogExitCode);
        }).detach();
    });
}

void disarmTerminationWatchdog() {
    if (g_disarm < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_disarm, &one, sizeof one);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (!installTerminationHandlers()) return;
    // A byte already in the pipe makes the notifier fire as soon as the loop runs.
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char b;
        while (::read(g_pipe[0], &b, 1) == 1) {
            g_pending.fetch_sub(1, std::memory_order_relaxed);
            emit terminationRequested(b);
        }
    });
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (!installed_) return;
    restoreDefaults();
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_pending.store(0);
}

} // namespace telvarin::platform
