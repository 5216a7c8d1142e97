#pragma once
// The threads that decode pictures off the user-interface thread: the picture
// being opened, the tiles of a zoomed view, and the neighbours read ahead.
//
// Jobs run by priority (Shown, then Tile, then Ahead), the newest first within
// Shown and Tile: after quick key presses the picture asked for last is
// decoded first. Read-ahead runs in the order it was asked for (the neighbour
// in the walk's direction first), and never takes every thread: one is always
// left for the picture the user is waiting for. A cancelled job is dropped while queued; a
// running one is told to stop (LoadRequest::cancelled answers true, and the
// decode ends at its next row) and its result is dropped.
//
// Thread: submit, raise, take and cancel from one thread (the user-interface
// thread); `done` runs on a worker thread and must only post.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "viewer/picture_loader.h"

namespace telvarin::viewer {

class PictureWorker {
public:
    enum class Priority { Shown = 0, Tile = 1, Ahead = 2 };
    using Done = std::function<void(std::uint64_t ticket)>;

    // threads: at least 1; with 1, read-ahead and the shown picture share it.
    explicit PictureWorker(Done done = {}, int threads = 2);
    ~PictureWorker();  // stops the threads; running decodes are told to stop and waited for
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Who is told of finished jobs from now on (empty: nobody). Jobs that
    // finished before are taken all the same.
    void setDone(Done done);

    // When a queued job may start: as its priority allows, or only once no
    // Shown job is queued or running (the start file's neighbour, asked for
    // while the start file decodes and the window is being built, which need
    // the processor more).
    enum class Start { Now, AfterShown };

    // Queues a decode; returns its ticket (never 0). The request's `cancelled`
    // is replaced by the job's own flag.
    std::uint64_t submit(LoadRequest request, Priority priority, Start start = Start::Now);
    // A queued or running job gets a higher (or lower) priority; a running
    // one keeps running. False when the ticket is unknown.
    bool raise(std::uint64_t ticket, Priority priority);
    // The result of `ticket` once it is done: at once, or after waiting for a
    // running or queued job when `wait`; nothing when the ticket is unknown
    // (cancelled, or already taken).
    std::optional<LoadedPicture> take(std::uint64_t ticket, bool wait);
    // Queued or running (not yet done).
    bool pending(std::uint64_t ticket) const;
    // Drops one job (queued, running or done).
    void cancel(std::uint64_t ticket);
    // Drops every job.
    void cancelAll();
    // Nothing queued or running.
    bool idle() const;
    // Waits until nothing is queued or running (tests, benchmarks).
    void waitIdle();

private:
    struct Job {
        std::uint64_t ticket = 0;
        Priority priority = Priority::Ahead;
        LoadRequest request;
        std::shared_ptr<std::atomic<bool>> cancelled;
        bool running = false;
        Start start = Start::Now;
    };

    void run();
    // The next job a thread may start, or null; with the mutex held.
    Job* nextJob();

    Done done_;
    int threads_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Job> jobs_;  // queued and running
    std::map<std::uint64_t, LoadedPicture> finished_;
    int aheadRunning_ = 0;
    std::uint64_t next_ = 1;
    bool stop_ = false;
    std::vector<std::thread> pool_;
};

} // namespace telvarin::viewer
