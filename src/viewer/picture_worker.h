#pragma once
// One background thread that decodes pictures ahead of need: the next entry
// of a walk, and the full-size picture once a zoom asks for more pixels than
// the fitted decode holds. One job at a time; a newer job replaces a queued
// one that has not started.
//
// Thread: submit, take and cancel from one thread (the user-interface
// thread); `done` runs on the worker's thread and must only post.

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "viewer/picture_loader.h"

namespace telvarin::viewer {

class PictureWorker {
public:
    using Done = std::function<void(std::uint64_t ticket)>;

    explicit PictureWorker(Done done = {});
    ~PictureWorker();  // stops the thread; a running decode is waited for
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Queues a decode; returns its ticket (never 0).
    std::uint64_t submit(LoadRequest request);
    // The result of `ticket` once it is done: at once, or after waiting for a
    // running or queued job when `wait`; nothing when the ticket is unknown
    // (replaced, cancelled, or already taken).
    std::optional<LoadedPicture> take(std::uint64_t ticket, bool wait);
    // Drops everything queued or finished; a running decode ends unseen.
    void cancel();
    // Waits until nothing is queued or running (tests, benchmarks).
    void waitIdle();

private:
    void run();

    Done done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::pair<std::uint64_t, LoadRequest>> queued_;
    std::uint64_t running_ = 0;
    std::optional<std::pair<std::uint64_t, LoadedPicture>> finished_;
    std::uint64_t next_ = 1;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace telvarin::viewer
