#pragma once
// SIGTERM, SIGINT and SIGHUP (logging out, Ctrl+C, a closed terminal) turned
// into a signal on the user-interface thread, so that the program ends through
// its ordinary shutdown and saves its settings.
//
// Two steps, because a signal can come at any moment of the start:
//   installTerminationHandlers()  first thing in main(), before any window or
//                                 event loop exists: from then on a signal
//                                 only writes one byte to a pipe
//                                 (async-signal-safe) and is never lost;
//   TerminationSignals            created once an application object exists;
//                                 emits terminationRequested for every byte,
//                                 those that came before it included, as soon
//                                 as the event loop runs.
//
// A last resort behind both: startTerminationWatchdog() watches from a thread
// of its own. When the user-interface thread has not ended the program within
// its grace after a signal (it is stuck in a system call, say an open() of a
// FIFO that never gets a writer), the watchdog runs its last words (removing
// plain bytes from disk, which is safe from any thread) and ends the process
// with kWatchdogExitCode. The settings are then not saved: they belong to the
// stuck thread, which may be half way through changing them.
//
// One of each per process.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace telvarin::platform {

// Installs the handlers (idempotent). Returns false when the pipe cannot be made.
bool installTerminationHandlers();

// True when a termination signal arrived and has not been delivered yet.
bool terminationPending();

// Exit code of a program ended by the watchdog.
inline constexpr int kWatchdogExitCode = 3;
// How long the watchdog waits for the ordinary end, milliseconds.
inline constexpr int kTerminationGraceMs = 4000;

// Starts the watchdog (once per process; later calls do nothing). lastWords
// runs on the watchdog's thread, must be thread-safe and must not wait for
// the user-interface thread.
void startTerminationWatchdog(std::function<void()> lastWords, int graceMs = kTerminationGraceMs);
// The ordinary end is done: the watchdog stands down.
void disarmTerminationWatchdog();

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers if that was not done yet.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;  // restores the default handlers

    bool installed() const { return installed_; }

signals:
    void terminationRequested(int signalNumber);

private:
    bool installed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace telvarin::platform
