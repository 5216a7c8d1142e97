#include "viewer/picture_worker.h"

#include <algorithm>

namespace telvarin::viewer {

PictureWorker::PictureWorker(Done done, int threads) : done_(std::move(done)), threads_(std::max(1, threads)) {
    for (int i = 0; i < threads_; ++i) pool_.emplace_back([this] { run(); });
}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        for (auto& [ticket, job] : jobs_) job.cancelled->store(true);
    }
    changed_.notify_all();
    for (std::thread& t : pool_) t.join();
}

void PictureWorker::setDone(Done done) {
    std::lock_guard lock(mutex_);
    done_ = std::move(done);
}

std::uint64_t PictureWorker::submit(LoadRequest request, Priority priority, Start start) {
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = next_++;
        Job job;
        job.ticket = ticket;
        job.priority = priority;
        job.start = start;
        job.cancelled = std::make_shared<std::atomic<bool>>(false);
        request.cancelled = [flag = job.cancelled] { return flag->load(std::memory_order_relaxed); };
        job.request = std::move(request);
        jobs_.emplace(ticket, std::move(job));
    }
    changed_.notify_all();
    return ticket;
}

bool PictureWorker::raise(std::uint64_t ticket, Priority priority) {
    {
        std::lock_guard lock(mutex_);
        const auto it = jobs_.find(ticket);
        if (it == jobs_.end()) return finished_.count(ticket) != 0;
        if (!it->second.running) {
            it->second.priority = priority;
            // Waited for now: nothing to stand aside for any more.
            if (priority == Priority::Shown) it->second.start = Start::Now;
        }
    }
    changed_.notify_all();
    return true;
}

std::optional<LoadedPicture> PictureWorker::take(std::uint64_t ticket, bool wait) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (const auto it = finished_.find(ticket); it != finished_.end()) {
            LoadedPicture p = std::move(it->second);
            finished_.erase(it);
            return p;
        }
        const auto it = jobs_.find(ticket);
        if (it == jobs_.end() || !wait) return std::nullopt;
        // Waited for: it must not stay behind read-ahead or tiles.
        if (!it->second.running) {
            it->second.priority = Priority::Shown;
            it->second.start = Start::Now;
        }
        changed_.notify_all();
        changed_.wait(lock);
    }
}

bool PictureWorker::pending(std::uint64_t ticket) const {
    std::lock_guard lock(mutex_);
    return jobs_.count(ticket) != 0;
}

void PictureWorker::cancel(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    finished_.erase(ticket);
    const auto it = jobs_.find(ticket);
    if (it == jobs_.end()) return;
    it->second.cancelled->store(true);
    if (!it->second.running) jobs_.erase(it);
}

void PictureWorker::cancelAll() {
    std::lock_guard lock(mutex_);
    finished_.clear();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        it->second.cancelled->store(true);
        it = it->second.running ? std::next(it) : jobs_.erase(it);
    }
}

bool PictureWorker::idle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

void PictureWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty(); });
}

PictureWorker::Job* PictureWorker::nextJob() {
    Job* best = nullptr;
    // A Shown job queued or running holds back the jobs asked to wait for it.
    const bool shownPending = std::any_of(jobs_.begin(), jobs_.end(),
                                          [](const auto& j) { return j.second.priority == Priority::Shown; });
    for (auto& [ticket, job] : jobs_) {
        if (job.running) continue;
        if (job.start == Start::AfterShown && shownPending) continue;
        // Read-ahead leaves one thread free for the picture waited for.
        if (job.priority == Priority::Ahead && threads_ > 1 && aheadRunning_ >= threads_ - 1) continue;
        // Within a priority the newest first (the latest key's picture, the
        // tiles nearest the view's centre), but read-ahead in the order asked for.
        if (!best || job.priority < best->priority) {
            best = &job;
        } else if (job.priority == best->priority &&
                   (job.priority == Priority::Ahead ? ticket < best->ticket : ticket > best->ticket)) {
            best = &job;
        }
    }
    return best;
}

void PictureWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Job* job = nullptr;
        changed_.wait(lock, [&] { return stop_ || (job = nextJob()) != nullptr; });
        if (stop_) return;
        job->running = true;
        const std::uint64_t ticket = job->ticket;
        const bool ahead = job->priority == Priority::Ahead;
        if (ahead) ++aheadRunning_;
        const LoadRequest request = job->request;
        const auto cancelled = job->cancelled;
        lock.unlock();
        LoadedPicture result = LoadPicture(request);
        lock.lock();
        const bool wanted = !cancelled->load() && !stop_;
        if (wanted) finished_.emplace(ticket, std::move(result));
        const Done done = wanted ? done_ : Done();
        lock.unlock();
        // Told before the job counts as done, so that waitIdle returns only
        // once the news is on its way.
        if (done) done(ticket);
        lock.lock();
        if (ahead) --aheadRunning_;
        jobs_.erase(ticket);
        changed_.notify_all();
    }
}

} // namespace telvarin::viewer
