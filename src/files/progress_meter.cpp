#include "files/progress_meter.h"

#include <algorithm>

#include "files/files_ports.h"

namespace telvarin::files {

ProgressMeter::ProgressMeter(FilesPorts& ports, qint64 delayMs, qint64 stepMs)
    : ports_(ports), delayMs_(delayMs), stepMs_(stepMs) {
    clock_.start();
}

ProgressMeter::~ProgressMeter() {
    if (shown_) ports_.setStatus(before_);
}

Progress ProgressMeter::callback() {
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void ProgressMeter::report(qint64 done, qint64 total) {
    const qint64 now = clock_.elapsed();
    if (total <= 0 || now < delayMs_ || (shown_ && now - last_ < stepMs_)) return;
    if (!shown_) before_ = ports_.statusText();
    last_ = now;
    shown_ = true;
    ports_.showProgress(static_cast<int>(std::min<qint64>(100, done * 100 / total)));
}

} // namespace telvarin::files
