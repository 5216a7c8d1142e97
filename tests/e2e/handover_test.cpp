// A path handed to the running copy is never lost: whatever the first copy is
// doing (starting, showing a box, stopped, ending, killed), a second start
// ends with its path opened, by the first copy or by itself.

#include "e2e_support.h"

#include "crypto/container.h"
#include "crypto/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace telvarin::e2e {
namespace {

class Handover : public TwoInstances {
protected:
    // Starts a second instance without waiting for it.
    std::unique_ptr<QProcess> startSecond(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setWorkingDirectory(root_);
        p->start(kExe, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    std::string log() { return readAll(root_ + "captions.log").toStdString(); }
};

// The box about an invalid argument is shown from the event loop, so a
// hand-over is handled behind it.
TEST_F(Handover, WhileTheFirstShowsItsStartUpErrorBox) {
    startFirst({root_ + "nada.jpg"});
    runSecond({root_ + "otra/c.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/c.jpg"))) << log();
    endFirst();
}

// A stopped first copy (a debugger, a swapped-out machine) cannot answer at
// once; the second start waits for its answer and the path arrives.
TEST_F(Handover, WhileTheFirstIsStoppedForThreeSeconds) {
    startFirst({});
    ::kill(static_cast<pid_t>(first_.processId()), SIGSTOP);
    auto second = startSecond({root_ + "otra/d.jpg"});
    QThread::msleep(3000);
    ::kill(static_cast<pid_t>(first_.processId()), SIGCONT);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/d.jpg"))) << log();
    endFirst();
}

// Fourteen files opened at once from a file manager.
TEST_F(Handover, FourteenStartsAtOnceAllLand) {
    for (int i = 0; i < 14; ++i) touch(root_ + QStringLiteral("muchas/%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    startFirst({});
    std::vector<std::unique_ptr<QProcess>> seconds;
    for (int i = 0; i < 14; ++i)
        seconds.push_back(startSecond({root_ + QStringLiteral("muchas/%1.jpg").arg(i, 2, 10, QLatin1Char('0'))}));
    for (auto& p : seconds) {
        ASSERT_TRUE(p->waitForFinished(15000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(captionSeen(caption(root_ + QStringLiteral("muchas/%1.jpg").arg(i, 2, 10, QLatin1Char('0')))))
            << i << "\n" << log();
    endFirst();
}

// A start during the first copy's shutdown: handed over before the copy
// stopped listening, or opened by the start itself once the lock is free.
// The moment of the signal is left to chance, so it is tried several times.
TEST_F(Handover, DuringTheFirstCopysShutdown) {
    for (int round = 0; round < 4; ++round) {
        const QString file = root_ + QStringLiteral("fotos/ronda%1.jpg").arg(round);
        touch(file);
        startFirst({});
        ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
        if (round % 2 == 1) QThread::msleep(5);
        auto second = startSecond({file});
        ASSERT_TRUE(first_.waitForFinished(10000));
        EXPECT_EQ(first_.exitCode(), 0);
        EXPECT_TRUE(captionSeen(caption(file), 15000)) << "round " << round << "\n" << log();
        // Whoever opened it runs now: end it before the next round.
        second->waitForFinished(200);
        TearDown();
    }
}

// The kernel drops the lock of a killed copy, but its socket file stays: the
// next start takes the lock, replaces the stale socket and serves hand-overs.
TEST_F(Handover, AfterTheFirstWasKilled) {
    startFirst({});
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(root_ + "run/QWX-Handover")) << "the stale socket is left behind";
    startFirst({root_ + "fotos/a.jpg"}, false);
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/a.jpg")));
    runSecond({root_ + "otra/c.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/c.jpg"))) << log();
    endFirst();
}

// A signal that arrives while the program is still starting ends it through
// the ordinary shutdown: the settings are saved.
TEST_F(Handover, TerminationDuringStartUpSavesTheSettings) {
    for (int i = 0; i < 300; ++i) touch(root_ + QStringLiteral("grande/%1.jpg").arg(i));
    writeSettings("[QWXSettings]\nFile=" + root_ + "grande/7.jpg\n");
    startFirst({}, false);
    ASSERT_TRUE(waitFor([&] { return holdsFlock(first_.processId()); }, 10000));
    ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
    ASSERT_TRUE(first_.waitForFinished(10000));
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
    EXPECT_EQ(setting("IgnorateFileEXT"), ".MP3,.DAT") << "written by the shutdown";
    EXPECT_EQ(setting("File"), root_ + "grande/7.jpg");
}

// The file opened at start is encrypted: its password prompt is up while the
// window is still being built, before the main loop runs. A signal then still
// ends the program through the ordinary shutdown.
TEST_F(Handover, TerminationWhileTheStartPromptsForAPassword) {
    touch(root_ + "cifradas/a.jpg");
    const auto r = crypto::CryptFile(QFile::encodeName(root_ + "cifradas/a.jpg").toStdString(),
                                     crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false);
    ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
    startFirst({root_ + "cifradas/a.jpg_"}, false);
    ASSERT_TRUE(waitFor([&] { return holdsFlock(first_.processId()); }, 10000));
    QThread::msleep(1500);  // the prompt is up by now; if not, the signal meets the loop, which passes too
    ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
    ASSERT_TRUE(first_.waitForFinished(10000)) << "the prompt held the signal";
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
    EXPECT_EQ(setting("IgnorateFileEXT"), ".MP3,.DAT") << "written by the shutdown";
}

// Names are bytes: a file named in Windows-1252 opens from the command line,
// from a hand-over and from the remembered file, and its name is saved back
// as the same bytes.
TEST_F(Handover, NameThatIsNotUtf8) {
    const QByteArray name = QFile::encodeName(root_) + "fotos/caf\xe9.jpg";
    {
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString shown = caption(root_ + QString::fromUtf8("fotos/café.jpg"));
    // From the command line: a shell passes the bytes as they are.
    first_.setProcessEnvironment(env_);
    first_.start("/bin/sh", {"-c", "exec \"$0\" \"$1fotos/$(printf 'caf\\351.jpg')\"", kExe, root_});
    ASSERT_TRUE(first_.waitForStarted(5000));
    ASSERT_TRUE(captionSeen(shown)) << log();
    endFirst();

    // From the remembered file, and saved back unchanged.
    QDir().mkpath(root_ + "cfg");
    {
        QFile ini(root_ + "cfg/Telvarin.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[QWXSettings]\nFile=" + name + "\n");
    }
    QFile::remove(root_ + "captions.log");
    startFirst({});
    ASSERT_TRUE(captionSeen(shown)) << log();
    // From a hand-over: a second start passes the bytes on.
    runSecond({root_ + "otra/c.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "otra/c.jpg")));
    QProcess second;
    second.setProcessEnvironment(env_);
    second.start("/bin/sh", {"-c", "exec \"$0\" \"$1fotos/$(printf 'caf\\351.jpg')\"", kExe, root_});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // The window may write one caption more than once, so look for the
    // café caption coming back after c.jpg's rather than counting lines.
    const QString other = caption(root_ + "otra/c.jpg");
    EXPECT_TRUE(waitFor(
        [&] {
            const QStringList lines = readAll(root_ + "captions.log").split('\n');
            return lines.lastIndexOf(shown) > lines.lastIndexOf(other);
        },
        10000))
        << log();
    endFirst();
    QFile ini(root_ + "cfg/Telvarin.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("\nFile=" + name + "\n")) << "the remembered file keeps its bytes";
    ::unlink(name.constData());  // the temporary folder's removal goes through Qt's names
}

} // namespace
} // namespace telvarin::e2e
