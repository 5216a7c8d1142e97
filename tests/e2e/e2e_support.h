#pragma once
// The real program started as separate processes, as a user would: each test
// has its own run-time and configuration folders. The program reports its
// captions through TELVARIN_CAPTION_LOG (one line per caption), the only
// window state a test outside the process can read without a display.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace telvarin::e2e {

inline const QString kExe = QStringLiteral(TELVARIN_EXE);

inline QString caption(const QString& path) {
    return QStringLiteral("Telvarin© Graphic Viewer (") + path + QLatin1Char(')');
}

inline void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

inline QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// True once the process holds a flock (read from /proc/locks, without
// touching the lock file: taking it even briefly could make the starting
// instance believe another one runs).
inline bool holdsFlock(qint64 pid) {
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid) return true;
    }
    return false;
}

inline bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// The first APP1 segment (marker included) of a JPEG file; empty when none.
inline QByteArray exifSegment(const QString& jpeg) {
    QFile f(jpeg);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    for (qsizetype at = 2; at + 4 <= b.size();) {
        if (static_cast<uchar>(b[at]) != 0xFF) return {};
        const int length = static_cast<uchar>(b[at + 2]) << 8 | static_cast<uchar>(b[at + 3]);
        if (static_cast<uchar>(b[at + 1]) == 0xE1) return b.mid(at, 2 + length);
        at += 2 + length;
    }
    return {};
}

// A JPEG of a picture with a red left half and a blue right one, carrying a
// camera's EXIF block (whose Orientation is 6: to be turned clockwise).
inline void writeCameraJpeg(const QString& path, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "JPEG", 90));
    const QByteArray exif =
        exifSegment(QStringLiteral(TELVARIN_TEST_DATA) + "/metadata/exif-exiftool-intel-gps-thumbnail-comment.jpg");
    ASSERT_FALSE(exif.isEmpty());
    bytes.insert(2, exif);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The last line of a log the program writes (TELVARIN_STATUS_LOG) is `text`
// within `ms`.
inline bool lastLineBecomes(const QString& log, const QString& text, int ms) {
    return waitFor([&] {
        const QStringList lines = readAll(log).split('\n', Qt::SkipEmptyParts);
        return !lines.isEmpty() && lines.last() == text;
    }, ms);
}

// What `grab` sees once painting has settled: two grabs in a row agree. A
// fixed pause was not enough on a loaded machine.
inline QImage settledGrab(const std::function<QImage()>& grab) {
    QImage last = grab();
    waitFor([&] {
        QThread::msleep(100);
        const QImage next = grab();
        const bool same = next == last;
        last = next;
        return same;
    }, 5000);
    return last;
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
        // The thumbnails the program makes never reach the user's own cache.
        env_.insert("XDG_CACHE_HOME", root_ + "cache");
        // The program counts as installed by a package (a system-wide
        // desktop entry), so no offer to install stands in the way.
        env_.insert("XDG_DATA_HOME", root_ + "share");
        env_.insert("XDG_DATA_DIRS", root_ + "system");
        touch(root_ + "system/applications/telvarin.desktop");
        env_.insert("TELVARIN_CAPTION_LOG", root_ + "captions.log");
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // The tests read the program's own (Spanish) texts, whatever the
        // language of the desktop they run on.
        env_.remove("LANGUAGE");
        env_.insert("LC_ALL", "C.UTF-8");
    }

    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(5000);
        }
        // A copy started by another one (a path handed over while it ended)
        // is nobody's child here: found by the lock it holds.
        for (qint64 pid = lockHolder(); pid > 0; pid = lockHolder()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            waitFor([&] { return lockHolder() != pid; }, 5000);
        }
    }

    // The process holding this test's instance lock, or 0.
    qint64 lockHolder() const {
        struct stat st {};
        if (::stat(QFile::encodeName(root_ + "run/QWX-Mutex").constData(), &st) != 0) return 0;
        QFile f("/proc/locks");
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QByteArray inode = ":" + QByteArray::number(qulonglong(st.st_ino));
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 5 && fields[1] == "FLOCK" && fields[5].endsWith(inode)) return fields[4].toLongLong();
        }
        return 0;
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
        // Ready when it holds the lock and its hand-over socket exists (a
        // socket file alone may be a killed copy's).
        ASSERT_TRUE(waitFor([&] { return holdsFlock(first_.processId()) && QFile::exists(root_ + "run/QWX-Handover"); },
                            15000))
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

// The program on a display, driven as a user would with xdotool: the suite's
// display ($DISPLAY) unless a test sets `display_` to one of its own. Skipped
// without a display or without xdotool.
class OnDisplay : public TwoInstances {
protected:
    void SetUp() override {
        TwoInstances::SetUp();
        display_ = qEnvironmentVariable("DISPLAY");
        if (display_.isEmpty()) GTEST_SKIP() << "no display";
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        if (xdotool_.isEmpty()) GTEST_SKIP() << "xdotool not installed";
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }

    // Runs a tool on the display; its standard output, trimmed.
    QString run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString xdotool(const QStringList& args) { return run(xdotool_, args); }

    // The visible window of exactly that title, or empty after `ms`.
    QString findWindow(const QString& title, int ms = 10000) {
        QString id;
        waitFor([&] {
            id = xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
                     .split('\n')
                     .first();
            return !id.isEmpty();
        }, ms);
        return id;
    }

    // The window gets the keyboard; false when it could not.
    bool focus(const QString& window) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        p.setProcessEnvironment(env);
        p.start(xdotool_, {"windowfocus", "--sync", window});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

    // Keys (xdotool's names) and text typed into the focused window, a
    // little apart, as a hand would.
    void keys(const QStringList& names) { xdotool(QStringList{"key", "--delay", "60"} + names); }
    void type(const QString& text) { xdotool({"type", "--delay", "60", text}); }
    // The window gets the keyboard, then the keys.
    void press(const QString& window, const QString& key) {
        focus(window);
        keys({key});
    }

    QString display_;
    QString xdotool_;
};

// The program on a display of its own (a private Xvfb, 1280 x 800, no window
// manager), for tests that move the pointer and the keyboard focus or cover
// the screen, which must not disturb other programs on a shared display nor
// be disturbed by them. Its status line goes to status.log; no offer to
// install at start (its box would take the keys). Skipped without Xvfb or
// ImageMagick's import.
class OnPrivateDisplay : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        if (IsSkipped()) return;
        import_ = QStandardPaths::findExecutable("import");
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (import_.isEmpty() || xvfb.isEmpty()) GTEST_SKIP() << "import or Xvfb missing";
        // Xvfb picks a free display number and writes it to standard output.
        xvfb_.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb_.waitForStarted(5000));
        ASSERT_TRUE(waitFor([&] {
            xvfb_.waitForReadyRead(50);
            return xvfb_.canReadLine() || xvfb_.state() == QProcess::NotRunning;
        }, 10000));
        display_ = ":" + QString::fromLatin1(xvfb_.readLine()).trimmed();
        ASSERT_NE(display_, ":") << "Xvfb gave no display";
        env_.insert("DISPLAY", display_);
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
        writeSettings("[QWXSettings]\nASK_INSTALL=0\n");
    }

    void TearDown() override {
        OnDisplay::TearDown();
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            xvfb_.waitForFinished(5000);
        }
    }

    // The program's visible windows and their geometry.
    QList<QRect> windows() {
        QList<QRect> rects;
        const QString ids = xdotool({"search", "--onlyvisible", "--pid", QString::number(first_.processId())});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
            const QString g = xdotool({"getwindowgeometry", "--shell", id});
            QMap<QString, int> v;
            for (const QString& line : g.split('\n')) {
                const auto kv = line.split('=');
                if (kv.size() == 2) v[kv[0]] = kv[1].toInt();
            }
            rects << QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
        }
        return rects;
    }

    // Whether a window of `size` shows within 5 s (placed in `found`).
    bool windowWithSize(QSize size, QRect* found = nullptr) {
        return waitFor([&] {
            for (const QRect& r : windows())
                if (r.size() == size) {
                    if (found) *found = r;
                    return true;
                }
            return false;
        }, 5000);
    }

    // The whole screen as it is now.
    QImage screen() {
        const QString shot = root_ + "screen.png";
        run(import_, {"-window", "root", shot});
        return QImage(shot);
    }

    // The whole screen, or one window of it, as shown now.
    QImage grab(const QString& window = QStringLiteral("root")) {
        const QString shot = root_ + "shot.png";
        QFile::remove(shot);
        run(import_, {"-window", window, shot});
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    }

    // Whether the status line's last text becomes `text` within `ms`.
    bool statusNow(const QString& text, int ms = 10000) {
        return waitFor([&] {
            const QStringList lines = readAll(root_ + "status.log").split('\n', Qt::SkipEmptyParts);
            return !lines.isEmpty() && lines.last() == text;
        }, ms);
    }

    // Each channel within 24 levels: what lossy coding and colour conversion
    // leave of a flat colour.

    static bool near(QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24 &&
               std::abs(qBlue(a) - b.blue()) < 24;
    }

    QString import_;
    QProcess xvfb_;
};

} // namespace telvarin::e2e
