// The worker pool: the order jobs are made in, jobs replaced while waiting,
// abandoning a folder, and results arriving on the owner's thread.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "thumbnails/thumbnail_pool.h"

namespace telvarin::thumbnails {
namespace {

using Status = MadeThumbnail::Status;

std::vector<ThumbnailJob> jobs(std::initializer_list<const char*> paths)
{
    std::vector<ThumbnailJob> out;
    for (const char* p : paths) {
        ThumbnailJob j;
        j.path = QString::fromLatin1(p);
        out.push_back(std::move(j));
    }
    return out;
}

// A make function that records the order of the jobs it starts and can be
// held at a gate until the test opens it.
struct Recorder {
    std::mutex mutex;
    std::vector<QString> started;
    std::atomic<bool> open{true};
    std::atomic<bool> sawCancel{false};
    std::atomic<int> niceness{0};

    ThumbnailPool::MakeFunction function()
    {
        return [this](const ThumbnailJob& job, const std::function<bool()>& cancelled) {
            {
                std::lock_guard lock(mutex);
                started.push_back(job.path);
            }
            niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
            while (!open) {
                if (cancelled()) {
                    sawCancel = true;
                    MadeThumbnail m;
                    m.status = Status::Cancelled;
                    return m;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            MadeThumbnail m;
            m.status = Status::Ok;
            m.image = QImage(4, 4, QImage::Format_RGB32);
            return m;
        };
    }
    std::vector<QString> order()
    {
        std::lock_guard lock(mutex);
        return started;
    }
};

std::vector<QString> deliveredPaths(const QSignalSpy& spy)
{
    std::vector<QString> out;
    for (const QList<QVariant>& args : spy) out.push_back(args.at(0).value<ThumbnailJob>().path);
    return out;
}

TEST(ThumbnailPool, OneWorkerMakesJobsInTheOrderAskedAndDeliversOnTheOwnersThread)
{
    Recorder r;
    ThumbnailPool pool(r.function(), 1);
    QSignalSpy made(&pool, &ThumbnailPool::made);
    const Qt::HANDLE owner = QThread::currentThreadId();
    Qt::HANDLE deliveredOn = nullptr;
    QObject::connect(&pool, &ThumbnailPool::made, [&] { deliveredOn = QThread::currentThreadId(); });
    pool.Schedule(jobs({"/f/1.jpg", "/f/2.jpg", "/f/3.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 3; }, 5000));
    EXPECT_EQ(r.order(), (std::vector<QString>{"/f/1.jpg", "/f/2.jpg", "/f/3.jpg"}));
    EXPECT_EQ(deliveredPaths(made), r.order());
    EXPECT_EQ(deliveredOn, owner);
    // Below the user interface's priority.
    EXPECT_EQ(r.niceness.load(), ::getpriority(PRIO_PROCESS, 0) + kWorkerNiceness);
}

TEST(ThumbnailPool, NewRowsOnScreenReplaceTheJobsStillWaiting)
{
    Recorder r;
    r.open = false;
    ThumbnailPool pool(r.function(), 1);
    QSignalSpy made(&pool, &ThumbnailPool::made);
    pool.Schedule(jobs({"/f/1.jpg", "/f/2.jpg", "/f/3.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.order().size() == 1; }, 5000));
    // Scrolled on while 1 is being made: 2 and 3 are dropped, 1 is not made twice.
    pool.Schedule(jobs({"/f/1.jpg", "/f/7.jpg", "/f/8.jpg"}));
    EXPECT_EQ(pool.Waiting(), 2u);
    r.open = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() == 3; }, 5000));
    EXPECT_EQ(r.order(), (std::vector<QString>{"/f/1.jpg", "/f/7.jpg", "/f/8.jpg"}));
}

TEST(ThumbnailPool, AbandonedFolderDeliversNothingAndCancelsRunningJobs)
{
    Recorder r;
    r.open = false;
    ThumbnailPool pool(r.function(), 2);
    QSignalSpy made(&pool, &ThumbnailPool::made);
    pool.Schedule(jobs({"/old/1.jpg", "/old/2.jpg", "/old/3.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.order().size() == 2; }, 5000));
    pool.Abandon();
    EXPECT_EQ(pool.Waiting(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.sawCancel.load(); }, 5000));
    r.open = true;
    pool.Schedule(jobs({"/new/1.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.size() >= 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(deliveredPaths(made), std::vector<QString>{"/new/1.jpg"});
}

TEST(ThumbnailPool, ResultsMadeBeforeAnAbandonAreNotDelivered)
{
    Recorder r;
    r.open = false;
    ThumbnailPool pool(r.function(), 1);
    QSignalSpy made(&pool, &ThumbnailPool::made);
    pool.Schedule(jobs({"/old/1.jpg"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.order().size() == 1; }, 5000));
    // Made, but the owner's thread has not turned yet: the folder changes first.
    r.open = true;
    QThread::msleep(50);
    pool.Abandon();
    QTest::qWait(50);
    EXPECT_EQ(made.size(), 0);
}

} // namespace
} // namespace telvarin::thumbnails
