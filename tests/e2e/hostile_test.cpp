// The real program against hostile local input: a start that cannot hand
// its path over, a FIFO named like a video in the listed folder, and its
// memory (not dumpable, no core file) while it runs as an ordinary user.

#include "e2e_support.h"

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDirIterator>

namespace telvarin::e2e {
namespace {

class Hostile : public TwoInstances {
protected:
    std::string log() { return readAll(root_ + "captions.log").toStdString(); }
};

// One copy per user at all times: a start whose path the running copy does
// not take (it is stopped here) says so and ends; it never opens a window of
// its own that would save the settings over the first copy's.
TEST_F(Hostile, AStartThatCannotHandOverSaysSoAndEnds) {
    startFirst({root_ + "fotos/a.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/a.jpg")));
    const qint64 first = first_.processId();
    ::kill(static_cast<pid_t>(first), SIGSTOP);
    QProcess second;
    second.setProcessEnvironment(env_);
    second.setWorkingDirectory(root_);
    second.start(kExe, {root_ + "otra/c.jpg"});
    const bool ended = second.waitForFinished(20000);
    const qint64 holder = lockHolder();
    ::kill(static_cast<pid_t>(first), SIGCONT);
    ASSERT_TRUE(ended) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("could not be handed")) << "said on the terminal";
    EXPECT_EQ(holder, first) << "only the first copy held the lock";
    endFirst();
}

// A FIFO named clip.mp4 (anyone who can write to a shared folder can make
// one): selected, it is not given to the player, so the window goes on
// answering (a hand-over is shown) and a termination signal ends the program
// as usual.
TEST_F(Hostile, FifoNamedLikeAVideoDoesNotFreezeTheWindow) {
    QDir().mkpath(root_ + "videos");
    touch(root_ + "videos/a.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root_ + "videos/clip.mp4").constData(), 0600), 0);
    startFirst({root_ + "videos/clip.mp4"});
    ASSERT_TRUE(captionSeen(caption(root_ + "videos/clip.mp4"))) << log();
    QThread::msleep(2500);  // past the one-second settle of a video opening
    runSecond({root_ + "fotos/b.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "fotos/b.jpg"))) << "the window stopped answering\n" << log();
    ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
    ASSERT_TRUE(first_.waitForFinished(6000)) << "SIGTERM did not end the program";
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
}

// Run as an ordinary user (nobody), the program keeps its memory to itself:
// its /proc files belong to root (it is not dumpable), a second start still
// hands its path over (it knows the running copy by the lock, not by its
// hidden program file), and a crash with core files allowed writes none.
TEST_F(Hostile, MemoryStaysPrivateForAnOrdinaryUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    QDirIterator it(root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    ASSERT_EQ(::chown(QFile::encodeName(root_).constData(), kNobody, kNoGroup), 0);
    while (it.hasNext()) ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNoGroup), 0);
    env_.insert("HOME", root_);
    const auto asNobody = [] {
        ::setgroups(0, nullptr);
        if (::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &any);  // cores allowed: the program must refuse them itself
    };
    first_.setChildProcessModifier(asNobody);
    startFirst({root_ + "fotos/a.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/a.jpg"))) << log();
    const qint64 pid = first_.processId();
    struct stat st {};
    ASSERT_EQ(::stat(QStringLiteral("/proc/%1/status").arg(pid).toLatin1().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "its /proc files are root's: the process is not dumpable";
    EXPECT_TRUE(readAll(QStringLiteral("/proc/%1/status").arg(pid)).contains(QRegularExpression("\\nUid:\\s+65534\\s")))
        << "and it runs as nobody";

    QProcess second;
    second.setProcessEnvironment(env_);
    second.setWorkingDirectory(root_);
    second.setChildProcessModifier(asNobody);
    second.start(kExe, {root_ + "otra/c.jpg"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/c.jpg"))) << "handed over\n" << log();

    QFile pattern("/proc/sys/kernel/core_pattern");
    const QByteArray corePattern = pattern.open(QIODevice::ReadOnly) ? pattern.readAll().trimmed() : QByteArray("|");
    ::kill(static_cast<pid_t>(pid), SIGSEGV);
    ASSERT_TRUE(first_.waitForFinished(10000));
    EXPECT_EQ(first_.exitStatus(), QProcess::CrashExit);
    if (corePattern.startsWith('|') || corePattern.contains('/'))
        GTEST_SKIP() << "cores go elsewhere here: " << corePattern.toStdString();
    EXPECT_TRUE(QDir(root_).entryList({"core*"}, QDir::Files).isEmpty()) << "a core file was written";
}

} // namespace
} // namespace telvarin::e2e
