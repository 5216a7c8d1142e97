#pragma once
// Says a repeated event once per burst instead of once per event: a flood of
// refused connections writes one line on the terminal, not thousands.
//
// The first event is reported. Events that follow within `quiet` of the one
// before belong to the same burst and are only counted; the first event after
// a quiet spell starts a new burst, and its report gives how many were kept
// silent since the last one.
//
// Thread: one thread at a time (the caller's).

#include <chrono>

namespace telvarin::platform {

class BurstNotice {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultQuiet{2000};

    explicit BurstNotice(std::chrono::milliseconds quiet = kDefaultQuiet) : quiet_(quiet) {}

    // Whether the event at `now` is to be reported; when it is, *folded is the
    // number of events kept silent since the last report.
    bool note(Clock::time_point now, int* folded);

private:
    std::chrono::milliseconds quiet_;
    bool any_ = false;
    Clock::time_point last_{};
    int silent_ = 0;
};

} // namespace telvarin::platform
