// The video decryption worker: what each kind of source, password and target
// gives, and that nothing plain is left behind when a run does not succeed.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include "crypto/commands/async_decrypt.h"
#include "fixtures.h"

namespace {

using namespace telvarin;
using namespace telvarin::crypto;
using namespace telvarin::crypto::test;
using Failure = TAsyncDecryptFile::Failure;

void runToEnd(TAsyncDecryptFile& w) {
    w.Start();
    for (int i = 0; i < 3000 && !w.finished(); ++i) QThread::msleep(5);
    ASSERT_TRUE(w.finished());
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(platform::encodePath(path).constData(), &st) == 0;
}

class AsyncDecrypt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        plain_ = Pattern(300 * 1024 + 5, 7);
        video_ = encryptedFile(dir_.path(), "clip.avi", plain_);
        ::mkdir(platform::encodePath(dir_.path() + "/carpeta.avi_").constData(), 0700);
        WriteAll(platform::encodePath(dir_.path() + "/plain.avi").toStdString(), plain_);
        WriteAll(platform::encodePath(dir_.path() + "/taken.avi").toStdString(), {1, 2, 3});
    }
    QString at(const char* name) const { return dir_.path() + u'/' + QLatin1String(name); }

    QTemporaryDir dir_;
    std::vector<uint8_t> plain_;
    QString video_;
};

TEST_F(AsyncDecrypt, OutcomeBySourcePasswordAndTarget) {
    struct Case {
        const char* name;
        QString source;
        const char* password;
        const char* target;  // nullptr: check only
        Failure failure;
        bool wrongPassword;
    } cases[] = {
        {"right password, check only", video_, kClave, nullptr, Failure::None, false},
        {"right password, into a file", video_, kClave, "out1.avi", Failure::None, false},
        {"wrong password", video_, "otra", "out2.avi", Failure::WrongPassword, true},
        {"name not encrypted", at("plain.avi"), kClave, "out3.avi", Failure::NotEncrypted, false},
        {"missing source", at("nada.avi_"), kClave, "out4.avi", Failure::Unreadable, false},
        {"a folder, not a file", at("carpeta.avi_"), kClave, "out5.avi", Failure::Unreadable, false},
        {"target already there", video_, kClave, "taken.avi", Failure::TargetFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.target ? at(c.target) : QString();
        const bool targetBefore = !target.isEmpty() && exists(target);
        TAsyncDecryptFile w(c.source, target, Password::FromCp1252(c.password));
        runToEnd(w);
        EXPECT_EQ(w.failure(), c.failure);
        EXPECT_EQ(w.wrongPassword(), c.wrongPassword);
        if (c.failure == Failure::None && !target.isEmpty()) {
            EXPECT_EQ(ReadAll(platform::encodePath(target).toStdString()), plain_);
            struct stat st {};
            ASSERT_EQ(::stat(platform::encodePath(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << "private to the user";
        } else if (!target.isEmpty() && !targetBefore) {
            EXPECT_FALSE(exists(target)) << "nothing written unless the whole run succeeded";
        }
        if (c.failure == Failure::None && target.isEmpty()) {
            ASSERT_NE(w.openSource(), nullptr) << "the checked file stays open for playing";
            EXPECT_EQ(w.plainBytes(), plain_.size());
        }
        if (c.failure == Failure::TargetFailed) {
            EXPECT_EQ(ReadAll(platform::encodePath(target).toStdString()), (std::vector<uint8_t>{1, 2, 3}))
                << "a name already there is never written over";
        }
    }
}

// A disk that fills up while the plain bytes are written: the run ends with
// the failure, nothing is left, and the waiting side is released.
TEST_F(AsyncDecrypt, FullDiskLeavesNothing) {
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;  // the first chunk does not fit
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TAsyncDecryptFile w(video_, at("full.avi"), Password::FromCp1252(kClave));
    runToEnd(w);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(w.failure(), Failure::TargetFailed);
    EXPECT_FALSE(w.error().isEmpty());
    EXPECT_FALSE(exists(at("full.avi")));
}

// A container opened by the caller, who plays it while the run checks it:
// the run checks that very file, not whatever the name holds by then.
TEST_F(AsyncDecrypt, ChecksTheContainerItIsGiven) {
    auto given = std::make_shared<FileSource>(platform::encodePath(video_).toStdString());
    const QString other = encryptedFile(dir_.path(), "other.avi", Pattern(1000, 9), "otra");
    ASSERT_EQ(::rename(platform::encodePath(other).constData(), platform::encodePath(video_).constData()), 0);
    TAsyncDecryptFile w(video_, QString(), Password::FromCp1252(kClave));
    w.useOpenContainer(given);
    runToEnd(w);
    EXPECT_EQ(w.failure(), Failure::None);
    EXPECT_EQ(w.plainBytes(), plain_.size());
    EXPECT_EQ(w.openSource(), given);
}

TEST_F(AsyncDecrypt, CancelledRunLeavesNothing) {
    const QString big = encryptedFile(dir_.path(), "big.avi", Pattern(48 << 20, 3));
    TAsyncDecryptFile w(big, at("big-out.avi"), Password::FromCp1252(kClave));
    w.Start();
    w.Cancel();
    for (int i = 0; i < 3000 && !w.finished(); ++i) QThread::msleep(5);
    ASSERT_TRUE(w.finished());
    EXPECT_EQ(w.failure(), Failure::Cancelled);
    EXPECT_FALSE(exists(at("big-out.avi")));
}

} // namespace
