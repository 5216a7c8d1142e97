#include "platform/burst_notice.h"

namespace telvarin::platform {

bool BurstNotice::note(Clock::time_point now, int* folded) {
    const bool newBurst = !any_ || now - last_ > quiet_;
    any_ = true;
    last_ = now;
    if (!newBurst) {
        ++silent_;
        return false;
    }
    if (folded) *folded = silent_;
    silent_ = 0;
    return true;
}

} // namespace telvarin::platform
