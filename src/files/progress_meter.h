#pragma once
// ProgressMeter: a long copy's percentage on the status line. Nothing shows
// until the copy has taken delayMs (a picture copies before anything would be
// drawn), then at most every stepMs. Once the copy is over (the meter is
// destroyed) the status line shows again what it showed before the first
// percentage.
//
//   ProgressMeter meter(ports);
//   CopyNoReplace(from, to, meter.callback());
//
// Thread: user-interface thread (the copy reports on the caller's thread).

#include <QElapsedTimer>
#include <QString>

#include "files/file_transfer.h"

namespace telvarin::files {

class FilesPorts;

inline constexpr qint64 kProgressDelayMs = 400;
inline constexpr qint64 kProgressStepMs = 100;

class ProgressMeter {
public:
    explicit ProgressMeter(FilesPorts& ports, qint64 delayMs = kProgressDelayMs, qint64 stepMs = kProgressStepMs);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    // The copy's progress callback (bytes done of total).
    Progress callback();

private:
    void report(qint64 done, qint64 total);

    FilesPorts& ports_;
    qint64 delayMs_;
    qint64 stepMs_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    bool shown_ = false;
    QString before_;  // the status line before the first percentage
};

} // namespace telvarin::files
