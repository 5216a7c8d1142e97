// The controller behind the main window, driven through a recording window:
// the creation order, hand-overs and visits, AutoHide, the private messages
// and the shutdown, with no widget at all.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "platform/media_player.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;

TEST_F(ViewerTest, StartsHiddenWithDefaultsAndEndsOnTheTrayMenu) {
    window_.tray = false;
    auto v = started();
    EXPECT_EQ(window_.calls, QStringList({"tray icon", "hide(tray=0,player=0)"}))
        << "without a notification area the window waits minimised";
    EXPECT_EQ(window_.copyHint, "Copiar a " + QDir::homePath() + "/");
    EXPECT_TRUE(window_.menuChecked(MenuCheck::AutoAjustar));
    EXPECT_TRUE(window_.menuChecked(MenuCheck::CopyMode));
    EXPECT_FALSE(window_.menuChecked(MenuCheck::MoveMode));
    EXPECT_EQ(v->state().crypto.tempPrefix.right(7), "/msidtf");
    EXPECT_TRUE(v->TimGarbageCollector->isActive()) << "the sweep timer starts with the window";
    EXPECT_EQ(window_.placed.top, kDesignTop);

    QSignalSpy end(v.get(), &Viewer::programEndRequested);
    postViewerMessage(v.get(), WM_TRAYICON, 0, 512);  // a mere move over the icon
    settle();
    EXPECT_EQ(end.count(), 0);
    postViewerMessage(v.get(), WM_TRAYICON, 0, kTrayRightButtonUp);
    settle();
    EXPECT_EQ(end.count(), 1);

    EXPECT_TRUE(v->Shutdown());
    EXPECT_TRUE(window_.calls.contains("tray icon removed"));
    EXPECT_EQ(setting("ASK_UPGRADE1.2.3.4"), "1");
    EXPECT_EQ(setting("File"), "<missing>") << "nothing selected, not visiting: File untouched";
}

// An invalid argument's box must not hold up the start: a hand-over arriving
// meanwhile would wait behind it.
TEST_F(ViewerTest, StartUpErrorBoxComesFromTheEventLoop) {
    start_.args = {root_ + "nada.jpg", root_ + "otra/c.jpg"};
    auto v = started();
    EXPECT_TRUE(window_.errors.isEmpty()) << "not inside the start";
    EXPECT_EQ(window_.caption, caption(root_ + "otra/c.jpg"));
    settle();
    EXPECT_EQ(window_.errors, QStringList({"Parámetro: '" + root_ + "nada.jpg' inválido!"}));
}

// The desktop folders pointed at empty folders of the test while this lives:
// nothing is registered there, so the offer to install is due.
class NothingRegistered {
public:
    explicit NothingRegistered(const QString& root) {
        for (Env& e : env_) {
            e.old = qgetenv(e.name);
            qputenv(e.name, QFile::encodeName(root + "desktop-" + e.name));
        }
    }
    ~NothingRegistered() {
        for (const Env& e : env_) {
            if (e.old.isNull()) qunsetenv(e.name);
            else qputenv(e.name, e.old);
        }
    }
    NothingRegistered(const NothingRegistered&) = delete;
    NothingRegistered& operator=(const NothingRegistered&) = delete;

private:
    struct Env {
        const char* name;
        QByteArray old;
    } env_[3] = {{"XDG_DATA_HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"XDG_DATA_DIRS", {}}};
};

// An encrypted file opened at start puts up its password prompt; the offer to
// install, due from the same event loop, waits until no dialog is open rather
// than standing in front of the prompt.
TEST_F(ViewerTest, InstallOfferWaitsForAnOpenDialog) {
    const NothingRegistered fresh(root_);
    window_.modalShown = true;
    auto v = started();
    settle();
    QTest::qWait(600);
    EXPECT_TRUE(window_.offers.isEmpty()) << "not while a dialog is open";
    window_.modalShown = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_.offers.isEmpty(); }, 2000)) << "once it is closed";
    EXPECT_EQ(window_.offers.size(), 1);
}

// A video opened at start waits inside the start for its selection to settle
// (the event loop runs there). The offer, due from the same loop, comes once
// the start is over, in front of the window, never from inside that wait
// before the window is up (where it stood undrawn while the media libraries
// loaded on a fresh account).
TEST_F(ViewerTest, InstallOfferComesAfterTheStart) {
    const NothingRegistered fresh(root_);
    touch(root_ + "videos/clip.avi");
    start_.args = {root_ + "videos/clip.avi"};
    auto v = started();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.offers.isEmpty(); }, 5000));
    EXPECT_EQ(window_.offeredWithWindowShown, QList<bool>{true});
}

TEST_F(ViewerTest, HandOverVisitsAndSavesTheWayBack) {
    writeSettings("[QWXSettings]\nFile=" + (root_ + "fotos/f03.jpg").toUtf8() + "\nSmartOrder=1\n");
    auto v = started();
    EXPECT_TRUE(window_.menuChecked(MenuCheck::SmartOrder));
    EXPECT_EQ(window_.caption, caption(root_ + "fotos/f03.jpg"));
    EXPECT_FALSE(window_.shown);

    postViewerMessage(v.get(), WM_HANDOVER, 0, 0, QFile::encodeName(root_ + "otra/c.jpg"));
    EXPECT_EQ(v->state().shell.returnPath, "") << "posted, not handled inline";
    settle();
    EXPECT_EQ(window_.caption, caption(root_ + "otra/c.jpg"));
    EXPECT_TRUE(v->state().shell.visiting);
    EXPECT_EQ(v->state().shell.returnPath, root_ + "fotos/f03.jpg");
    EXPECT_TRUE(window_.shown) << "a hand-over shows the window";
    EXPECT_TRUE(v->Timer1->isActive()) << "AutoHide runs while the window is shown";

    v->HideToTray();
    EXPECT_FALSE(v->Timer1->isActive());
    EXPECT_EQ(window_.calls.mid(window_.calls.size() - 2), QStringList({"hide(tray=1,player=0)", "abort prompts"}));
    v->ShowFromTray();
    EXPECT_TRUE(v->Timer1->isActive());

    EXPECT_TRUE(v->Shutdown());
    EXPECT_EQ(setting("File"), root_ + "fotos/f03.jpg") << "the visit never replaces the remembered file";
    EXPECT_EQ(setting("Path"), root_ + "otra/");
}

// -AUTORUN opens the last sub-folder of the program's own folder, on the
// command line and handed over alike.
TEST_F(ViewerTest, AutorunOpensTheLastSubFolderOfTheProgramFolder) {
    touch(start_.programPath);
    touch(root_ + "bin/alfa/x.jpg");
    touch(root_ + "bin/beta/y.jpg");
    touch(root_ + "bin/beta/z.jpg");
    touch(root_ + "bin/zeta.txt");
    start_.args = {"-autorun"};
    auto v = started();
    EXPECT_EQ(v->state().browser.currentFolder, root_ + "bin/beta/");
    EXPECT_EQ(window_.caption, caption(root_ + "bin/beta/y.jpg"));
    EXPECT_TRUE(window_.shown) << "an argument shows the window";

    v->folderBrowser().OpenPath(root_ + "otra/c.jpg");
    postViewerMessage(v.get(), WM_HANDOVER, 0, 0, "-AUTORUN");
    settle();
    EXPECT_EQ(v->state().browser.currentFolder, root_ + "bin/beta/");
    EXPECT_FALSE(v->state().shell.visiting) << "autorun is no visit";
}

// A settings file that exists but cannot be read is never replaced by defaults.
TEST_F(ViewerTest, UnreadableSettingsAreNotOverwritten) {
    // Larger than the store reads: a file that is readable and writable, but
    // whose content the program cannot take.
    QByteArray big = "[QWXSettings]\nAutoAjustar=0\n";
    big += QByteArray(platform::kMaxIniFileBytes, ';');
    writeSettings(big);
    auto v = started();
    EXPECT_TRUE(window_.menuChecked(MenuCheck::AutoAjustar)) << "defaults in use";
    EXPECT_FALSE(v->Shutdown());
    QFile f(start_.settingsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), big.size()) << "left as it was";
}

// A hand-over, then the pointer enters and leaves the window with AutoHide on:
// the window goes back to the file shown before and hides. Started to show one
// file, leaving ends the program instead.
TEST_F(ViewerTest, AutoHideReturnsFromAVisitOrEndsAOneFileVisit) {
    writeSettings("[QWXSettings]\nAutoHide=1\nFile=" + (root_ + "fotos/f07.jpg").toUtf8() + "\n");
    {
        auto v = started();
        postViewerMessage(v.get(), WM_HANDOVER, 0, 0, QFile::encodeName(root_ + "otra/c.jpg"));
        settle();
        ASSERT_TRUE(window_.shown);
        window_.pointer = {200, 200};
        ASSERT_TRUE(QTest::qWaitFor([&] { return v->state().shell.pointerEntered; }, 2000));
        window_.pointer = {50, 50};
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.shown; }, 2000));
        EXPECT_EQ(window_.caption, caption(root_ + "fotos/f07.jpg"));
        EXPECT_TRUE(v->state().shell.visiting) << "AutoHide does not end the visit";
        EXPECT_FALSE(v->state().shell.pointerEntered);
        EXPECT_FALSE(v->Timer1->isActive());
    }
    start_.args = {root_ + "otra/c.jpg"};
    window_.pointer = {};
    auto v = started();
    QSignalSpy end(v.get(), &Viewer::programEndRequested);
    ASSERT_TRUE(window_.shown);
    window_.pointer = {200, 200};
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->state().shell.pointerEntered; }, 2000));
    window_.pointer = {50, 50};
    ASSERT_TRUE(end.wait(2000));
    EXPECT_EQ(end.count(), 1) << "asked once";
}

TEST_F(ViewerTest, PostedListMessages) {
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    auto& browser = v->folderBrowser();
    ASSERT_EQ(browser.selectedCaption(), "f01.jpg");

    // The folder changed: listed again, the selection kept.
    touch(root_ + "fotos/f00.jpg");
    postViewerMessage(v.get(), WM_FOLDER_CHANGED);
    settle();
    EXPECT_EQ(browser.model()->count(), 41);
    EXPECT_EQ(browser.selectedCaption(), "f01.jpg");

    // Page Down again: only while the selection is still where it was, and
    // not on the last entry; Page Up not on the first.
    const int row = browser.selectedRow();
    postViewerMessage(v.get(), WM_PAGEDOWN_AGAIN, row + 1);
    postViewerMessage(v.get(), WM_PAGEDOWN_AGAIN, row);
    settle();
    EXPECT_EQ(window_.keys, QList<int>({Qt::Key_PageDown}));
    browser.selectRow(0);
    postViewerMessage(v.get(), WM_PAGEUP_AGAIN, 0);
    browser.selectRow(40);
    postViewerMessage(v.get(), WM_PAGEDOWN_AGAIN, 40);
    settle();
    EXPECT_EQ(window_.keys, QList<int>({Qt::Key_PageDown})) << "nothing beyond the ends";
}

TEST_F(ViewerTest, FullScreenEndsWhenTheClimbLeavesNoFileSelected) {
    start_.args = {root_ + "fotos/f01.jpg"};
    auto v = started();
    v->state().view.fullScreen = true;
    postViewerMessage(v.get(), WM_CHECK_FULLSCREEN);
    settle();
    EXPECT_TRUE(v->state().view.fullScreen) << "a file is selected";
    v->folderBrowser().OpenPath(root_ + "fotos");  // the folder itself is selected
    postViewerMessage(v.get(), WM_CHECK_FULLSCREEN);
    settle();
    EXPECT_FALSE(v->state().view.fullScreen);
    EXPECT_TRUE(window_.calls.contains("leave full screen"));
}

TEST_F(ViewerTest, PasswordIsForgottenOnLeavingOnlyWhenAsked) {
    auto v = started();
    CryptoState& c = v->state().crypto;
    c.folderPassword = crypto::Password::FromCp1252("secreto");
    v->folderBrowser().ListFolder(root_ + "otra/");
    EXPECT_EQ(c.folderPassword, crypto::Password::FromCp1252("secreto"));
    c.forgetPasswordOnLeave = true;
    v->folderBrowser().ListFolder(root_ + "fotos/");
    EXPECT_TRUE(c.folderPassword.empty());
}

// Hand-overs that reach the queue after the loop stopped are handed back, in
// their bytes, for a new start to open; nothing else runs.
TEST_F(ViewerTest, HandOversAfterTheLoopStoppedAreHandedBack) {
    auto v = started();
    postViewerMessage(v.get(), WM_HANDOVER, 0, 0, "/fotos/caf\xe9.jpg");
    postViewerMessage(v.get(), WM_FOLDER_CHANGED);
    const auto late = v->takeUnhandledHandovers();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], QByteArray("/fotos/caf\xe9.jpg"));
    EXPECT_FALSE(v->state().shell.visiting);
}

} // namespace
