// The file commands through the controller: keys and buttons reach them, and
// what they change shows in the real list.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTest>

#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "files/file_commands.h"
#include "platform/folder_watcher.h"
#include "platform/native_path.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;
using browser::Command;

class Files : public ViewerTest {
protected:
    mode_t mode(const QString& path) {
        struct stat st {};
        return ::stat(platform::encodePath(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

TEST_F(Files, F12MarksAndF2IsRefusedUntilItIsCleared) {
    start_.args = {root_ + "fotos/f02.jpg"};
    auto v = started();
    ::chmod(platform::encodePath(root_ + "fotos/f02.jpg").constData(), 0644);
    EXPECT_FALSE(v->keyDown(Qt::Key_F12, Qt::NoModifier));
    EXPECT_EQ(mode(root_ + "fotos/f02.jpg"), 0444u);
    EXPECT_TRUE(window_.calls.contains("repaint list"));
    v->keyDown(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(window_.status, QString::fromUtf8(files::kRenameRefusedMarked));
    EXPECT_FALSE(window_.calls.contains("edit caption"));
    v->keyDown(Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(mode(root_ + "fotos/f02.jpg"), 0644u);
    v->keyDown(Qt::Key_F2, Qt::NoModifier);
    EXPECT_TRUE(window_.calls.contains("edit caption"));

    // The edited caption renames the file and the window's caption follows.
    v->fileCommands().lvArchivosEdited(1, "f02.jpg", "nueva.jpg");
    EXPECT_TRUE(QFile::exists(root_ + "fotos/nueva.jpg"));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "nueva.jpg");
    EXPECT_EQ(window_.caption, caption(root_ + "fotos/nueva.jpg"));
}

// The read-only marks change no name, size or content: the folder is not
// listed again and the picture not opened again (its zoom and pan stay).
TEST_F(Files, MarksDoNotReopenThePicture) {
    start_.args = {root_ + "fotos/f02.jpg"};
    auto v = started();
    QTest::qWait(200);  // the watcher's watches are set up on its thread
    settle();
    const int openings = v->opener().openings();
    v->keyDown(Qt::Key_F12, Qt::NoModifier);
    v->execute(Command::ReadOnlyAll);
    v->execute(Command::ReadOnlyNone);
    QTest::qWait(platform::kWatchQuietMs * 3);
    settle();
    EXPECT_NE(mode(root_ + "fotos/f01.jpg") & S_IWUSR, 0u) << "the marks went on and off";
    EXPECT_EQ(v->opener().openings(), openings);
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f02.jpg");
}

// A folder change while a caption is being edited waits for the editor to
// close: re-listing would replace the rows, and the editor with them.
TEST_F(Files, FolderChangesWaitForTheCaptionEditor) {
    start_.args = {root_ + "otra/c.jpg"};
    auto v = started();
    v->CaptionEditing(true);
    touch(root_ + "otra/nuevo.jpg");
    postViewerMessage(v.get(), WM_FOLDER_CHANGED);
    settle();
    EXPECT_EQ(v->folderBrowser().model()->count(), 1);
    v->CaptionEditing(false);
    settle();
    EXPECT_EQ(v->folderBrowser().model()->count(), 2);
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "c.jpg");
}

TEST_F(Files, DeleteKeyRemovesTheEntryAndEndsTheVisit) {
    start_.args = {root_ + "fotos/f40.jpg"};
    auto v = started();  // the trash is the test's own: $XDG_DATA_HOME is root_ + "data"
    ASSERT_TRUE(v->state().shell.visiting);
    window_.confirmAnswer = true;
    EXPECT_FALSE(v->keyDown(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_FALSE(QFile::exists(root_ + "fotos/f40.jpg"));
    EXPECT_TRUE(QFile::exists(root_ + "data/Trash/files/f40.jpg")) << "Delete sends it to the trash";
    EXPECT_EQ(window_.confirmDefaults, QList<bool>{true}) << "Enter answers Yes: the trash gives it back";
    EXPECT_EQ(v->folderBrowser().model()->count(), 39);
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f39.jpg") << "the new last entry";
    EXPECT_FALSE(v->state().shell.visiting);
    EXPECT_TRUE(v->state().shell.returnPath.isEmpty());

    EXPECT_FALSE(v->keyDown(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_FALSE(QFile::exists(root_ + "fotos/f39.jpg"));
    EXPECT_FALSE(QFile::exists(root_ + "data/Trash/files/f39.jpg")) << "Shift+Delete deletes it for good";
    EXPECT_EQ(window_.confirmDefaults, (QList<bool>{true, false})) << "Enter answers No";
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f38.jpg");
}

TEST_F(Files, CopyButtonAndModeItems) {
    start_.args = {root_ + "otra/c.jpg"};
    auto v = started();
    v->execute(Command::SetDefaultFolder);
    EXPECT_EQ(window_.copyHint, "Copiar a " + root_ + "otra/");
    v->execute(Command::MoveModeOn);
    EXPECT_EQ(window_.copyHint, "Mover a " + root_ + "otra/");
    EXPECT_TRUE(window_.checks[static_cast<int>(MenuCheck::MoveMode)]);
    EXPECT_FALSE(window_.checks[static_cast<int>(MenuCheck::CopyMode)]);
    v->execute(Command::CopyModeOn);
    v->execute(Command::CopySelected);
    EXPECT_TRUE(QFile::exists(root_ + "otra/xc.jpg")) << "c.jpg is taken in its own folder";
}

} // namespace
