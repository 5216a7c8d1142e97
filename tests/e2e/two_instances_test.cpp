// The program started twice, as a user would: the second start hands its path
// to the first and ends; the first lists that file's folder with the file
// selected. Each run has its own run-time and configuration folders.
//
// The first instance reports its captions through TELVARIN_CAPTION_LOG (one
// line per change), the only window state a test outside the process can read
// without a display.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kExe = QStringLiteral(TELVARIN_EXE);

QString caption(const QString& path) {
    return QStringLiteral("Telvarin© Graphic Viewer (") + path + QLatin1Char(')');
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// True once the process holds a flock (read from /proc/locks, without
// touching the lock file: taking it even briefly could make the starting
// instance believe another one runs).
bool holdsFlock(qint64 pid) {
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid) return true;
    }
    return false;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        QDir().mkpath(root_ + "run");
        ::chmod(QFile::encodeName(root_ + "run").constData(), 0700);
        touch(root_ + "fotos/a.jpg");
        touch(root_ + "fotos/b.jpg");
        touch(root_ + "otra/c.jpg");
        touch(root_ + "otra/d.jpg");
        touch(root_ + "tercera/e.jpg");
        QDir().mkpath(root_ + "tercera/sub");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_RUNTIME_DIR", root_ + "run");
        env_.insert("XDG_CONFIG_HOME", root_ + "cfg");
        env_.insert("TELVARIN_CAPTION_LOG", root_ + "captions.log");
        env_.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(5000);
        }
    }

    void writeSettings(const QString& text) {
        QDir().mkpath(root_ + "cfg");
        QFile f(root_ + "cfg/Telvarin.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    void startFirst(const QStringList& args, bool waitUntilListening = true) {
        first_.setProcessEnvironment(env_);
        first_.setWorkingDirectory(root_);
        first_.start(kExe, args);
        ASSERT_TRUE(first_.waitForStarted(5000));
        if (!waitUntilListening) return;
        // Ready when the hand-over socket exists.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(root_ + "run/QWX-Handover"); }, 15000))
            << "first instance never listened; stderr: " << first_.readAllStandardError().toStdString();
    }

    // Runs a second instance and returns its run time in milliseconds.
    qint64 runSecond(const QStringList& args) {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.setWorkingDirectory(root_);
        QElapsedTimer t;
        t.start();
        second.start(kExe, args);
        EXPECT_TRUE(second.waitForFinished(10000)) << "the second instance did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        return t.elapsed();
    }

    bool captionSeen(const QString& text, int timeoutMs = 10000) {
        return waitFor([&] { return readAll(root_ + "captions.log").split('\n').contains(text); }, timeoutMs);
    }

    void endFirst() {
        ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
        ASSERT_TRUE(first_.waitForFinished(10000));
        EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first_.exitCode(), 0);
    }

    QString setting(const QString& key) {
        const QRegularExpression re("^" + QRegularExpression::escape(key) + "=(.*)$",
                                    QRegularExpression::MultilineOption);
        const auto m = re.match(readAll(root_ + "cfg/Telvarin.ini"));
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
    }

    QTemporaryDir dir_;
    QString root_;
    QProcessEnvironment env_;
    QProcess first_;
};

TEST_F(TwoInstances, SecondStartHandsItsFileToTheFirstAndEnds) {
    // The first instance starts hidden at the remembered file.
    writeSettings("[QWXSettings]\nFile=" + root_ + "fotos/a.jpg\n");
    startFirst({});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/a.jpg")));

    // A second start without a path ends at once and changes nothing.
    runSecond({});
    EXPECT_EQ(first_.state(), QProcess::Running);

    // A second start with a relative path: made absolute where it was typed.
    const qint64 ms = runSecond({"otra/c.jpg"});
    EXPECT_LT(ms, 5000) << "the second instance must end at once";
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/c.jpg")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();

    // A folder with a trailing separator: listed, its first entry selected.
    runSecond({root_ + "tercera/"});
    EXPECT_TRUE(captionSeen(caption(root_ + "tercera/sub")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();

    // Ending by a signal still saves the settings; the visit did not replace
    // the remembered file.
    endFirst();
    EXPECT_EQ(setting("File"), root_ + "fotos/a.jpg");
    EXPECT_EQ(setting("Path"), root_ + "tercera/");
    EXPECT_EQ(setting("IgnorateFileEXT"), ".MP3,.DAT");
    EXPECT_FALSE(QFile::exists(root_ + "run/QWX-Handover")) << "the socket is removed at the end";
}

TEST_F(TwoInstances, AfterTheFirstEndsTheNextStartIsFirstAgain) {
    startFirst({root_ + "fotos/b.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/b.jpg")));
    endFirst();
    EXPECT_EQ(setting("File"), "<missing>") << "a file opened from outside is only visited";

    // The lock went with the process: this start is a first instance.
    startFirst({root_ + "otra/d.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/d.jpg")));
    endFirst();
}

// Two starts in quick succession (two files opened at once from a file
// manager): the second must not lose its path while the first is still
// building its window.
TEST_F(TwoInstances, SecondStartWhileTheFirstIsStillStarting) {
    startFirst({}, false);
    // Make sure the lock is taken before the second start (it is the first
    // thing the program does), but do not wait for the socket.
    ASSERT_TRUE(waitFor([&] { return holdsFlock(first_.processId()); }, 10000));
    runSecond({root_ + "otra/d.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/d.jpg")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();
    endFirst();
}

TEST(Program, VersionAndHelp) {
    QProcess p;
    p.start(kExe, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QRegularExpression("^Telvarin Graphic Viewer \\d+\\.\\d+\\.\\d+\\.\\d+\\n$")
                    .match(QString::fromUtf8(p.readAllStandardOutput()))
                    .hasMatch());
    p.start(kExe, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Uso: telvarin"));
}

} // namespace
