// The controller's browsing commands: keys through the dispatcher, bookmarks,
// the folder banner and the folder watcher.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "platform/folder_watcher.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;
using browser::Command;

class Browse : public ViewerTest {};

TEST_F(Browse, KeysWalkThroughTheDispatcher) {
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    EXPECT_TRUE(v->keyDown(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f02.jpg");
    EXPECT_TRUE(v->keyDown(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f07.jpg");
    EXPECT_FALSE(v->keyDown(Qt::Key_End, Qt::NoModifier)) << "End also goes to the list";
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f40.jpg");
    EXPECT_TRUE(v->keyDown(Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_EQ(v->state().browser.currentFolder, root_);
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "fotos");
    EXPECT_FALSE(v->keyDown(Qt::Key_Q, Qt::NoModifier)) << "letters are the list's (jump by name)";
    EXPECT_TRUE(v->WMPKeyDown(Qt::Key_Return, 0)) << "the player's keys take the same way";
    EXPECT_EQ(v->state().browser.currentFolder, root_ + "fotos/");
}

TEST_F(Browse, ThumbnailViewWalksTheGridAndIsRemembered) {
    writeSettings("[QWXSettings]\nMiniaturas=1\n");
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    EXPECT_TRUE(window_.thumbnailView) << "the setting shows the grid at start";
    EXPECT_TRUE(window_.checks[static_cast<int>(MenuCheck::Miniaturas)]);
    // A grid of four columns: Right and Left one entry, Down and Up a line.
    EXPECT_TRUE(v->keyDown(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f02.jpg");
    EXPECT_TRUE(v->keyDown(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f06.jpg");
    EXPECT_TRUE(v->keyDown(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f02.jpg");
    EXPECT_TRUE(v->keyDown(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f01.jpg");
    // Alt+M: the list again, where Down is the next entry.
    EXPECT_TRUE(v->keyDown(Qt::Key_M, Qt::AltModifier));
    EXPECT_FALSE(window_.thumbnailView);
    EXPECT_FALSE(window_.checks[static_cast<int>(MenuCheck::Miniaturas)]);
    EXPECT_TRUE(v->keyDown(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "f02.jpg");
    v->Shutdown();
    EXPECT_EQ(setting("Miniaturas"), "0");
}

struct PageCase {
    const char* name;
    int from;
    int key;
    int to;
};

// In full screen the page keys move 20 entries, but never past the ends.
TEST_F(Browse, PageKeysInFullScreen) {
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    v->state().view.fullScreen = true;
    const PageCase cases[] = {
        {"fifth, Page Up: the first", 4, Qt::Key_PageUp, 0},
        {"first, Page Up: stays", 0, Qt::Key_PageUp, 0},
        {"first, Page Down: 20 on", 0, Qt::Key_PageDown, 20},
        {"near the end, Page Down: the last", 35, Qt::Key_PageDown, 39},
        {"nothing selected counts from the first", -1, Qt::Key_PageDown, 20},
    };
    for (const auto& c : cases) {
        if (c.from >= 0) v->folderBrowser().selectRow(c.from);
        else v->folderBrowser().clearSelection();
        EXPECT_FALSE(v->keyDown(c.key, Qt::NoModifier)) << c.name;
        EXPECT_EQ(v->folderBrowser().selectedRow(), c.to) << c.name;
    }
}

TEST_F(Browse, EscapeClosesTheSearchThenHides) {
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    v->keyDown(Qt::Key_F3, Qt::NoModifier);
    EXPECT_TRUE(v->state().browser.searchActive);
    v->keyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(v->state().browser.searchActive);
    EXPECT_TRUE(window_.shown);
    v->keyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(window_.shown) << "a second Esc hides the window";
}

// A (newest), B, C: F10 four times opens A B C A; Shift+F10 then opens C.
TEST_F(Browse, BookmarksThroughTheKeys) {
    touch(root_ + "otra/a.jpg");
    touch(root_ + "otra/b.jpg");
    auto v = started();
    auto& b = v->folderBrowser();
    for (const char* f : {"fotos/f03.jpg", "otra/b.jpg", "otra/a.jpg", "fotos/f03.jpg"}) {
        b.OpenPath(root_ + f);
        v->keyDown(Qt::Key_F9, Qt::NoModifier);
    }
    EXPECT_EQ(v->state().browser.bookMarksList,
              root_ + "fotos/f03.jpg\r\n" + root_ + "otra/a.jpg\r\n" + root_ + "otra/b.jpg\r\n")
        << "marked twice, kept once on top";
    EXPECT_TRUE(setting("BookMarksList").contains("f03.jpg")) << "saved at once";

    b.OpenPath(root_ + "fotos/f20.jpg");
    QStringList opened;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(v->keyDown(Qt::Key_F10, Qt::NoModifier));
        opened << b.selectedCaption();
    }
    EXPECT_EQ(opened, QStringList({"f03.jpg", "a.jpg", "b.jpg", "f03.jpg"}));
    v->keyDown(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(b.selectedCaption(), "b.jpg");

    // A bookmark whose file is gone: the error box, and the next one follows.
    QFile::remove(root_ + "otra/a.jpg");
    v->keyDown(Qt::Key_F10, Qt::NoModifier);  // f03
    v->keyDown(Qt::Key_F10, Qt::NoModifier);  // a.jpg, gone
    EXPECT_EQ(window_.errors.last(), "El archivo \"" + root_ + "otra/a.jpg\" no existe!");
    v->keyDown(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(b.selectedCaption(), "b.jpg");
}

TEST_F(Browse, BookmarkWarningsAndTheEmptyLine) {
    auto v = started();
    v->keyDown(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(window_.warnings, QStringList({"No hay ningun BookMark seteado."}));
    v->state().browser.bookMarksList = "\r\n";
    v->keyDown(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(window_.errors.last(), "El archivo \"\" no existe!");
}

// The banner, against the full-screen window's label: only in full screen,
// never for a folder a climb passes through.
class RecordingBanner final : public browser::BannerLabel {
public:
    void showBanner(const QString& text, int) override { shown << text; }
    void setBannerGrey(int g) override { greys << g; }
    void hideBanner() override { ++hidden; }
    QStringList shown;
    QList<int> greys;
    int hidden = 0;
};

TEST_F(Browse, FolderBannerOnlyInFullScreen) {
    touch(root_ + "otra/z.jpg");
    RecordingBanner label;
    window_.banner = &label;
    start_.args = {root_ + "fotos/f40.jpg"};
    auto v = started();
    v->navigator().MoveDown(1);  // into otra/, not in full screen
    EXPECT_TRUE(label.shown.isEmpty());
    v->folderBrowser().OpenPath(root_ + "fotos/f40.jpg");
    v->state().view.fullScreen = true;
    v->navigator().MoveDown(1);
    EXPECT_EQ(label.shown, QStringList({root_ + "otra/"})) << "the folder reached; not the parent climbed through";
    ASSERT_TRUE(QTest::qWaitFor([&] { return label.hidden == 1; }, 3000));
    EXPECT_EQ(label.greys, QList<int>({20, 50, 90, 110, 145, 180, 200, 255, 200, 180, 145, 110, 90, 50, 20}));
}

// Other programs change the folder: the list follows, keeping the selection;
// the watcher's thread ends with the viewer.
TEST_F(Browse, WatcherRelistsKeepingTheSelection) {
    start_.args = {root_ + "fotos/f10.jpg"};
    auto v = started();
    auto& b = v->folderBrowser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->watcher() && v->watcher()->ready(); }, 3000));
    touch(root_ + "fotos/f00.jpg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.model()->count() == 41; }, 3000)) << "created";
    EXPECT_EQ(b.selectedCaption(), "f10.jpg");
    QFile::rename(root_ + "fotos/f01.jpg", root_ + "fotos/g01.jpg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.model()->caption(40) == "g01.jpg"; }, 3000)) << "renamed";
    QFile::remove(root_ + "fotos/f00.jpg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.model()->count() == 40; }, 3000)) << "deleted";
    QDir().mkpath(root_ + "fotos/sub");
    touch(root_ + "fotos/sub/x.jpg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.model()->count() == 41; }, 3000)) << "a change below";
    EXPECT_EQ(b.selectedCaption(), "f10.jpg");
    EXPECT_TRUE(v->Shutdown());
    EXPECT_EQ(v->watcher(), nullptr) << "no thread is left";
}

} // namespace
