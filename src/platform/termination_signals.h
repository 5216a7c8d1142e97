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
// One of each per process.

#include <QObject>

class QSocketNotifier;

namespace telvarin::platform {

// Installs the handlers (idempotent). Returns false when the pipe cannot be made.
bool installTerminationHandlers();

// True when a termination signal arrived and has not been delivered yet.
bool terminationPending();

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
