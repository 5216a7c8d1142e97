#pragma once
// ThumbnailPool: worker threads that make thumbnails below the user
// interface's priority, in the order the view asks for them.
//
// The owner hands over the jobs it wants now, most wanted first (the rows on
// screen, then the rows around them); each call replaces the jobs still
// waiting, so rows scrolled away are dropped, not made. Jobs already being made
// run to their end, unless the owner abandons everything (another folder
// listed): then waiting jobs are dropped, running decodes are cancelled, and
// nothing made for the old folder is ever delivered.
//
// Results come back on the owner's thread (the thread that created the pool,
// normally the user interface's) as one `made` signal per thumbnail, from a
// queued call that takes every result ready at that moment, so a burst of
// finished jobs costs the event loop one turn, not one per thumbnail.
//
// Workers run at a lower scheduling priority (nice +10 on Linux), so a busy
// pool never takes the processor from the user interface. A job with the
// same key as one being made is not started twice.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "thumbnails/thumbnail_maker.h"

namespace telvarin::thumbnails {

// How much lower than the user interface the workers run (nice levels).
inline constexpr int kWorkerNiceness = 10;

class ThumbnailPool final : public QObject {
    Q_OBJECT
public:
    // Makes one thumbnail; runs on a worker thread, several at once. `cancelled`
    // answers true once the job's result can no longer be delivered.
    using MakeFunction = std::function<MadeThumbnail(const ThumbnailJob& job, const std::function<bool()>& cancelled)>;

    // `workers` threads (at least 1) call `make`.
    ThumbnailPool(MakeFunction make, int workers, QObject* parent = nullptr);
    // Abandons everything and waits for the workers to end.
    ~ThumbnailPool() override;

    // The jobs to do now, most wanted first; replaces those still waiting.
    void Schedule(std::vector<ThumbnailJob> jobs);
    // Drops every waiting job, cancels running ones, and delivers nothing made
    // before this call.
    void Abandon();

    // Jobs waiting (not yet started), for tests and figures.
    std::size_t Waiting() const;
    int Workers() const { return static_cast<int>(threads_.size()); }

signals:
    // A thumbnail was made (or could not be: see MadeThumbnail::status).
    void made(const thumbnails::ThumbnailJob& job, const thumbnails::MadeThumbnail& result);

private:
    struct Done {
        ThumbnailJob job;
        MadeThumbnail result;
        std::uint64_t generation;
    };

    void work();
    void deliver();
    bool running(const QString& key) const;  // mutex held

    MakeFunction make_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThumbnailJob> queue_;
    std::vector<QString> inFlight_;    // keys being made
    std::vector<Done> done_;           // made, not yet delivered
    bool deliveryPosted_ = false;
    // Written under the mutex; read without it by the running jobs' cancel test.
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> generation_{0};  // bumped by Abandon
    std::vector<std::thread> threads_;
};

} // namespace telvarin::thumbnails
