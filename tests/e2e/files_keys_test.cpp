// The real program on a real display (the suite's Xvfb), driven by keys: F12
// marks the selected file on disk, F2 is then refused, F12 clears the mark
// and F2 renames the file by its caption. Skipped without a display or
// without xdotool.

#include "e2e_support.h"

#include <QStandardPaths>

namespace telvarin::e2e {
namespace {

class FileKeys : public TwoInstances {
protected:
    void SetUp() override {
        TwoInstances::SetUp();
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no display";
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        if (xdotool_.isEmpty()) GTEST_SKIP() << "xdotool not installed";
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }

    bool focusWindow(const QString& caption) {
        QProcess p;
        QString window;
        for (int i = 0; i < 100 && window.isEmpty(); ++i) {
            p.start(xdotool_, {"search", "--name", QRegularExpression::escape(caption)});
            p.waitForFinished(5000);
            window = QString::fromUtf8(p.readAllStandardOutput()).split('\n').first().trimmed();
            if (window.isEmpty()) QThread::msleep(50);
        }
        if (window.isEmpty()) return false;
        p.start(xdotool_, {"windowfocus", "--sync", window});
        return p.waitForFinished(5000) && p.exitCode() == 0;
    }

    void run(const QStringList& args) {
        QProcess p;
        p.start(xdotool_, args);
        ASSERT_TRUE(p.waitForFinished(10000));
    }
    void key(const QString& name) { run({"key", "--delay", "60", name}); }

    // The owner's write bit of a file, as the mark reads it.
    static bool writable(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR);
    }
    static bool anyWriteBit(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0222);
    }

    QString xdotool_;
};

TEST_F(FileKeys, F12MarksF2IsRefusedThenRenames) {
    const QString a = root_ + "fotos/a.jpg";
    startFirst({a});
    ASSERT_TRUE(captionSeen(caption(a)));
    ASSERT_TRUE(focusWindow(caption(a)));
    ASSERT_TRUE(writable(a));

    key("F12");
    ASSERT_TRUE(waitFor([&] { return !anyWriteBit(a); }, 5000)) << "F12 clears every write bit";

    // F2 is refused: no editor opens. Had it opened, the next F12 would have
    // gone to the editor and the mark would stay.
    key("F2");
    QThread::msleep(300);
    key("F12");
    ASSERT_TRUE(waitFor([&] { return writable(a); }, 5000)) << "the mark is cleared, so no editor was open";
    EXPECT_TRUE(QFile::exists(a));

    key("F2");
    QThread::msleep(300);
    key("ctrl+a");
    run({"type", "--delay", "60", "renombrada.jpg"});
    key("Return");
    EXPECT_TRUE(waitFor([&] { return QFile::exists(root_ + "fotos/renombrada.jpg"); }, 5000))
        << "F2 renames the file on disk; the folder holds: "
        << QDir(root_ + "fotos").entryList(QDir::Files).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(captionSeen(caption(root_ + "fotos/renombrada.jpg")));
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
