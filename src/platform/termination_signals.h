#pragma once
// SIGTERM, SIGINT and SIGHUP (logging out, Ctrl+C, a closed terminal) turned
// into a signal on the user-interface thread, so that the program ends through
// its ordinary shutdown and saves its settings. The handler only writes one
// byte to a pipe (async-signal-safe); a QSocketNotifier reads it.
//
// One instance per process.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace telvarin::platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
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
