// The real program on a real display (the suite's Xvfb), driven by keys: F12
// marks the selected file on disk, F2 is then refused, F12 clears the mark
// and F2 renames the file by its caption; Delete sends the file to the
// desktop's trash, where the desktop's own tool finds it. Skipped without a
// display or without xdotool.

#include <climits>
#include <cstdlib>

#include "e2e_support.h"

namespace telvarin::e2e {
namespace {

class FileKeys : public OnDisplay {
protected:
    // The owner's write bit of a file, as the mark reads it.
    static bool writable(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR);
    }
    static bool anyWriteBit(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0222);
    }
};

TEST_F(FileKeys, F12MarksF2IsRefusedThenRenames) {
    const QString a = root_ + "fotos/a.jpg";
    startFirst({a});
    ASSERT_TRUE(captionSeen(caption(a)));
    ASSERT_TRUE(focus(findWindow(caption(a))));
    ASSERT_TRUE(writable(a));

    keys({"F12"});
    ASSERT_TRUE(waitFor([&] { return !anyWriteBit(a); }, 5000)) << "F12 clears every write bit";

    // F2 is refused: no editor opens. Had it opened, the next F12 would have
    // gone to the editor and the mark would stay.
    keys({"F2"});
    QThread::msleep(300);
    keys({"F12"});
    ASSERT_TRUE(waitFor([&] { return writable(a); }, 5000)) << "the mark is cleared, so no editor was open";
    EXPECT_TRUE(QFile::exists(a));

    keys({"F2"});
    QThread::msleep(300);
    keys({"ctrl+a"});
    type("renombrada.jpg");
    keys({"Return"});
    EXPECT_TRUE(waitFor([&] { return QFile::exists(root_ + "fotos/renombrada.jpg"); }, 5000))
        << "F2 renames the file on disk; the folder holds: "
        << QDir(root_ + "fotos").entryList(QDir::Files).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(captionSeen(caption(root_ + "fotos/renombrada.jpg")));
    endFirst();
}

// Delete, answered with Enter (the default "Sí"), moves the file into the
// user's trash ($XDG_DATA_HOME/Trash), where `gio trash --list` (GVfs, on a
// session bus of its own) lists it with its original path.
TEST_F(FileKeys, DeleteSendsTheFileToTheDesktopsTrash) {
    const QString gio = QStandardPaths::findExecutable("gio");
    const QString dbus = QStandardPaths::findExecutable("dbus-run-session");
    if (gio.isEmpty() || dbus.isEmpty()) GTEST_SKIP() << "gio or dbus-run-session not installed";
    const QString b = root_ + "fotos/b.jpg";
    startFirst({b});
    ASSERT_TRUE(captionSeen(caption(b)));
    ASSERT_TRUE(focus(findWindow(caption(b))));
    keys({"Delete"});
    // The question box comes up and takes the keyboard; Enter answers it.
    ASSERT_TRUE(waitFor([&] { return !findWindow("Telvarin Graphic Viewer", 200).isEmpty(); }, 5000));
    keys({"Return"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(root_ + "share/Trash/files/b.jpg"); }, 5000))
        << "in the trash: " << QDir(root_ + "share/Trash/files").entryList(QDir::Files).join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(b));

    QProcess list;
    QProcessEnvironment env = env_;
    env.insert("XDG_DATA_HOME", root_ + "share");
    list.setProcessEnvironment(env);
    list.start(dbus, {"--", gio, "trash", "--list"});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listed = QString::fromUtf8(list.readAllStandardOutput());
    char real[PATH_MAX];
    ASSERT_NE(::realpath(QFile::encodeName(root_ + "fotos").constData(), real), nullptr);
    EXPECT_TRUE(listed.contains("trash:///b.jpg\t" + QFile::decodeName(real) + "/b.jpg"))
        << "gio lists: " << listed.toStdString() << list.readAllStandardError().toStdString();
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
