#include "viewer/picture_worker.h"

namespace telvarin::viewer {

PictureWorker::PictureWorker(Done done) : done_(std::move(done)), thread_([this] { run(); }) {}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::uint64_t PictureWorker::submit(LoadRequest request) {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = next_++;
        queued_.emplace(ticket, std::move(request));
    }
    changed_.notify_all();
    return ticket;
}

std::optional<LoadedPicture> PictureWorker::take(std::uint64_t ticket, bool wait) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (finished_ && finished_->first == ticket) {
            LoadedPicture p = std::move(finished_->second);
            finished_.reset();
            return p;
        }
        const bool pending = running_ == ticket || (queued_ && queued_->first == ticket);
        if (!pending || !wait) return std::nullopt;
        changed_.wait(lock);
    }
}

void PictureWorker::cancel() {
    std::lock_guard lock(mutex_);
    queued_.reset();
    finished_.reset();
    running_ = 0;  // its result is dropped when it ends
}

void PictureWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !queued_ && running_ == 0; });
}

void PictureWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || queued_.has_value(); });
        if (stop_) return;
        auto job = std::move(*queued_);
        queued_.reset();
        running_ = job.first;
        lock.unlock();
        LoadedPicture result = LoadPicture(job.second);
        lock.lock();
        const bool wanted = running_ == job.first;
        if (wanted) finished_.emplace(job.first, std::move(result));
        lock.unlock();
        // Told before the worker counts as idle, so that waitIdle returns only
        // once the news is on its way.
        if (wanted && done_) done_(job.first);
        lock.lock();
        if (running_ == job.first) running_ = 0;
        changed_.notify_all();
    }
}

} // namespace telvarin::viewer
