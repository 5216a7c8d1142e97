#include "thumbnails/thumbnail_pool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QMetaObject>

#include <algorithm>
#include <cerrno>

namespace telvarin::thumbnails {

ThumbnailPool::ThumbnailPool(MakeFunction make, int workers, QObject* parent)
    : QObject(parent), make_(std::move(make))
{
    qRegisterMetaType<thumbnails::ThumbnailJob>("thumbnails::ThumbnailJob");
    qRegisterMetaType<thumbnails::MadeThumbnail>("thumbnails::MadeThumbnail");
    const int n = std::max(1, workers);
    threads_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

ThumbnailPool::~ThumbnailPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++generation_;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool ThumbnailPool::running(const QString& key) const
{
    return std::find(inFlight_.begin(), inFlight_.end(), key) != inFlight_.end();
}

void ThumbnailPool::Schedule(std::vector<ThumbnailJob> jobs)
{
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        for (ThumbnailJob& j : jobs)
            if (!running(j.path)) queue_.push_back(std::move(j));
    }
    wake_.notify_all();
}

void ThumbnailPool::Abandon()
{
    std::lock_guard lock(mutex_);
    queue_.clear();
    done_.clear();
    ++generation_;
}

std::size_t ThumbnailPool::Waiting() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ThumbnailPool::work()
{
    // Below the user interface: on Linux each thread has its own nice value,
    // inherited from the thread that made this one.
    const auto self = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0) ::setpriority(PRIO_PROCESS, self, std::min(19, base + kWorkerNiceness));
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        ThumbnailJob job = std::move(queue_.front());
        queue_.pop_front();
        const std::uint64_t generation = generation_;
        inFlight_.push_back(job.path);
        lock.unlock();

        const auto cancelled = [this, generation] { return stopping_ || generation_ != generation; };
        MadeThumbnail result = make_(job, cancelled);

        lock.lock();
        inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), job.path));
        if (generation != generation_ || result.status == MadeThumbnail::Status::Cancelled) continue;
        done_.push_back(Done{std::move(job), std::move(result), generation});
        if (!deliveryPosted_) {
            deliveryPosted_ = true;
            QMetaObject::invokeMethod(this, &ThumbnailPool::deliver, Qt::QueuedConnection);
        }
    }
}

void ThumbnailPool::deliver()
{
    std::vector<Done> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(done_);
        deliveryPosted_ = false;
    }
    // A receiver may abandon the folder in the middle: what follows is then
    // not delivered. Abandon runs on this thread, so the check is exact.
    for (const Done& d : done)
        if (d.generation == generation_) emit made(d.job, d.result);
}

} // namespace telvarin::thumbnails
