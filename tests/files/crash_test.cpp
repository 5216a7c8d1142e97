// Killed at random moments: a renumbering of 1,000 files, and a move of a
// large file across two file systems. Whatever moment the kill lands on,
// every file's bytes must still be there under some name: as many files as
// before, with the same checksums. A move must also never leave a partial
// file under either final name.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <map>
#include <random>

#include "files/file_transfer.h"
#include "files_test_support.h"

namespace telvarin::files::test {
namespace {

const QString kHelper = QStringLiteral(TELVARIN_FILES_CRASH_HELPER);
// Rounds go on until this many kills landed inside a command, at most kMaxRounds.
constexpr int kMidwayKills = 15;
constexpr int kMaxRounds = 120;

QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// Checksum -> how many visible or hidden regular files carry it.
std::map<QByteArray, int> checksums(const QString& folder) {
    std::map<QByteArray, int> out;
    for (const QString& n : Scratch::namesIn(folder))
        if (QFileInfo(folder + n).isFile() && !n.startsWith('.')) ++out[digest(Scratch::readFile(folder + n))];
    return out;
}

// Starts the helper, waits for its "go", lets it run `delayUs`, kills it.
// Returns true when the kill came before the command ended.
bool runAndKill(const QStringList& args, qint64 delayUs) {
    QProcess p;
    p.start(kHelper, args);
    EXPECT_TRUE(p.waitForStarted(5000));
    EXPECT_TRUE(p.waitForReadyRead(10000)) << "no go from the helper";
    QThread::usleep(static_cast<unsigned long>(delayUs));
    p.kill();
    p.waitForFinished(10000);
    return p.exitStatus() == QProcess::CrashExit;
}

// Microseconds the helper needs from its "go" to its end.
qint64 timeOf(const QStringList& args) {
    QProcess p;
    p.start(kHelper, args);
    p.waitForReadyRead(10000);
    QElapsedTimer t;
    t.start();
    p.waitForFinished(60000);
    return t.nsecsElapsed() / 1000;
}

TEST(Crash, RenumberingKilledAnywhereLosesNoFile) {
    Scratch s;
    std::mt19937 rng(20240601);
    for (int i = 0; i < 1000; ++i) {
        QByteArray bytes(static_cast<int>(100 + rng() % 900), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        s.make(QStringLiteral("f%1.jpg").arg(i, 4, 10, QLatin1Char('0')), bytes);
    }
    const std::map<QByteArray, int> before = checksums(s.root());
    ASSERT_EQ(before.size(), 1000u);

    const qint64 full = timeOf({"renumber", s.root(), "1"});
    ASSERT_EQ(checksums(s.root()), before);
    int killedMidway = 0, round = 0;
    for (; killedMidway < kMidwayKills && round < kMaxRounds; ++round) {
        const qint64 delay = static_cast<qint64>(rng() % static_cast<unsigned>(std::max<qint64>(1, full)));
        killedMidway += runAndKill({"renumber", s.root(), QString::number(round * 7)}, delay);
        ASSERT_EQ(checksums(s.root()), before) << "round " << round << ", killed after " << delay << " us";
        // The next round starts from plain names again: a folder left half
        // renumbered only refuses (its "_" names are in the way of the plan).
        int i = 0;
        for (const QString& n : Scratch::namesIn(s.root()))
            ASSERT_EQ(RenameNoReplace(s.path(n), s.path(QStringLiteral("r%1_%2.jpg").arg(round).arg(i++))), 0);
    }
    std::printf("renumbering of 1,000 files: %lld us uninterrupted; %d of %d runs killed midway\n",
                static_cast<long long>(full), killedMidway, round);
    EXPECT_EQ(killedMidway, kMidwayKills) << "too few kills landed inside a renumbering";
}

TEST(Crash, MoveAcrossFileSystemsKilledAnywhereKeepsTheFile) {
    const OtherFileSystem other(256 << 20);
    if (!other.usable()) GTEST_SKIP() << other.why();
    Scratch s;
    QByteArray video(48 << 20, '\0');
    std::mt19937 rng(7);
    for (qsizetype i = 0; i < video.size(); i += 4) {
        const quint32 v = rng();
        std::memcpy(video.data() + i, &v, 4);
    }
    const QByteArray sum = digest(video);
    const QString from = s.path("clip.mp4"), to = other.folder() + "clip.mp4";
    auto state = [&](const QString& p) {
        if (!Scratch::exists(p, true)) return 0;          // absent
        return digest(Scratch::readFile(p)) == sum ? 1 : 2;  // complete / damaged
    };

    s.make("clip.mp4", video);
    const qint64 full = timeOf({"move", from, to});
    ASSERT_EQ(state(to), 1);
    int killedMidway = 0, round = 0;
    for (; killedMidway < kMidwayKills && round < kMaxRounds; ++round) {
        // The file starts each round at its source, nothing at the target.
        for (const QString& n : Scratch::namesIn(other.folder())) ::unlink(Scratch::bytes(other.folder() + n));
        if (state(from) != 1) s.make("clip.mp4", video);
        const qint64 delay = static_cast<qint64>(rng() % static_cast<unsigned>(std::max<qint64>(1, full)));
        killedMidway += runAndKill({"move", from, to}, delay);
        const int source = state(from), target = state(to);
        EXPECT_NE(source, 2) << "round " << round << ": the source was damaged";
        EXPECT_NE(target, 2) << "round " << round << ": a partial file under the target's name";
        EXPECT_TRUE(source == 1 || target == 1) << "round " << round << ": the file is gone";
    }
    std::printf("move of 48 MiB across file systems: %lld us uninterrupted; %d of %d runs killed midway\n",
                static_cast<long long>(full), killedMidway, round);
    EXPECT_EQ(killedMidway, kMidwayKills) << "too few kills landed inside a move";
}

} // namespace
} // namespace telvarin::files::test
