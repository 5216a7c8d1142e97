#include "platform/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace telvarin::platform {
namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_pending{0};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signo) {
    const int saved = errno;
    g_pending.fetch_add(1, std::memory_order_relaxed);
    const unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = saved;
}

void restoreDefaults() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

} // namespace

bool installTerminationHandlers() {
    if (g_pipe[0] >= 0) return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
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
