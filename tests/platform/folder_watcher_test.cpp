// The watcher on real file operations: each kind of change is told, bursts
// are merged, and the last change is always followed by a notice.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/folder_watcher.h"

namespace {

using namespace telvarin::platform;
using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path() + "/";
        QDir().mkpath(root_ + "sub/deeper");
        touch(root_ + "a.jpg");
        touch(root_ + "sub/deeper/x.jpg");
    }

    std::unique_ptr<FolderWatcher> start() {
        auto w = std::make_unique<FolderWatcher>(root_, [this] { ++notices_; });
        EXPECT_TRUE(waitUntil([&] { return w->ready(); }));
        return w;
    }

    // One change, then the notice that follows it.
    void expectNotice(const char* what, const std::function<void()>& change) {
        const int before = notices_.load();
        change();
        EXPECT_TRUE(waitUntil([&] { return notices_.load() > before; })) << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWatchQuietMs * 2));
        EXPECT_EQ(notices_.load(), before + 1) << what << ": one change, one notice";
    }

    QTemporaryDir tmp_;
    QString root_;
    std::atomic<int> notices_{0};
};

TEST_F(Watcher, EveryKindOfChangeInTheWholeTree) {
    auto w = start();
    EXPECT_EQ(w->watchCount(), 3) << "the folder and both folders below it";
    expectNotice("create", [&] { touch(root_ + "b.jpg"); });
    expectNotice("rename", [&] { QFile::rename(root_ + "b.jpg", root_ + "c.jpg"); });
    expectNotice("delete", [&] { QFile::remove(root_ + "c.jpg"); });
    expectNotice("write", [&] {
        QFile f(root_ + "a.jpg");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    });
    expectNotice("change deep below", [&] { touch(root_ + "sub/deeper/y.jpg"); });
    expectNotice("new folder", [&] { QDir().mkpath(root_ + "nueva"); });
    expectNotice("in the new folder", [&] { touch(root_ + "nueva/z.jpg"); });
    EXPECT_EQ(w->watchCount(), 4);
}

// Ten thousand files created as fast as possible: a few notices, the last
// one after the last file.
// Marking a file read-only (or changing its owner) changes nothing listed or
// shown: no notice, so the picture is not opened again.
TEST_F(Watcher, PermissionsAloneAreNoChange) {
    auto w = start();
    for (const char* path : {"a.jpg", "sub/deeper/x.jpg", "sub"}) {
        const QByteArray p = QFile::encodeName(root_ + path);
        ASSERT_EQ(::chmod(p.constData(), 0555), 0);
        ASSERT_EQ(::chmod(p.constData(), 0755), 0);
        ASSERT_EQ(::chown(p.constData(), ::getuid(), ::getgid()), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kWatchQuietMs * 3));
    EXPECT_EQ(notices_.load(), 0);
    expectNotice("a write still is", [&] {
        QFile f(root_ + "a.jpg");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    });
}

TEST_F(Watcher, BurstIsMergedAndEndsWithANotice) {
    auto w = start();
    QDir().mkpath(root_ + "burst");
    std::this_thread::sleep_for(std::chrono::milliseconds(kWatchQuietMs * 2));
    const int before = notices_.load();
    const QByteArray dir = QFile::encodeName(root_ + "burst/");
    for (int i = 0; i < 10000; ++i) {
        const int fd = ::open((dir + QByteArray::number(i) + ".jpg").constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const int atEnd = notices_.load();
    ASSERT_TRUE(waitUntil([&] { return notices_.load() > atEnd; })) << "a notice after the last creation";
    std::this_thread::sleep_for(std::chrono::milliseconds(kWatchQuietMs * 3));
    const int notices = notices_.load() - before;
    std::printf("[ burst ] 10000 creations gave %d notices\n", notices);
    EXPECT_LE(notices, 20) << "merged, not one per file";
}

TEST_F(Watcher, StoppingEndsTheThreadAtOnce) {
    auto w = start();
    const auto t0 = std::chrono::steady_clock::now();
    w.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    touch(root_ + "after.jpg");
    std::this_thread::sleep_for(std::chrono::milliseconds(kWatchQuietMs * 2));
    EXPECT_EQ(notices_.load(), 0);
}

TEST_F(Watcher, MissingFolderGivesAQuietWatcher) {
    FolderWatcher w(root_ + "nada/", [this] { ++notices_; });
    EXPECT_TRUE(waitUntil([&] { return w.ready(); }));
    EXPECT_EQ(w.watchCount(), 0);
}

} // namespace
