// The main window in-process, on the offscreen platform (no notification area
// there, so "hidden" means minimised).

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/frm_viewer.h"
#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "platform/ini_file.h"

namespace {

using namespace telvarin;

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        for (int i = 1; i <= 40; ++i) touch(root_ + QStringLiteral("fotos/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        touch(root_ + "otra/c.jpg");
        start_.cwd = root_;
        start_.programPath = root_ + "bin/telvarin";
        start_.programVersion = "1.2.3.4";
        start_.settingsPath = root_ + "cfg/Telvarin.ini";
    }

    void writeSettings(const QByteArray& text) {
        QDir().mkpath(root_ + "cfg");
        QFile f(start_.settingsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString setting(const QString& key) {
        platform::IniFile ini(start_.settingsPath, "QWXSettings");
        ini.load();
        return ini.read(key).value_or("<missing>");
    }

    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    QTemporaryDir dir_;
    QString root_;
    ViewerStart start_;
};

TEST_F(ViewerWindow, EveryControlByNameWithItsHint) {
    TfrmViewer w(start_);
    struct Control {
        const char* name;
        const char* hint;
        bool visible;
    } controls[] = {
        {"sbManipulation", "Modificar Imagen", true},
        {"sbEncrypt", "Opciones de Encriptación", true},
        {"sbChooseFolder", nullptr, true},
        {"sbOptions", "Opciones", true},
        {"sbFolderUp", "Subir un Nivel", true},
        {"sbMovePrevious", "", true},
        {"sbMoveNext", "", true},
        {"sbCopyFile", nullptr, true},
        {"sbSwitchAutoAjustar", "Cambiar AutoAjustar Solo para esta imagen (F11)", true},
        {"sbFullScreen", "Ver a Pantalla Completa (Shift+Enter)", true},
        {"sbListEncrypted", "Filtrar archivos encriptados (Alt+F)", true},
        {"imgQuitarFiltro", "Quitar Filtro", true},
        {"imgEncrypted", "El Archivo está Encriptado", false},
        {"pnlBusqueda", nullptr, false},
        {"pnlWMP", nullptr, false},
        {"pnlWait", nullptr, false},
        {"lbFloatingEFIX", nullptr, false},
        {"lbFloatingPos", nullptr, false},
        {"Panel", nullptr, true},
        {"Imagen", nullptr, true},
        {"pnlStatusBar", nullptr, true},
        {"lblStatusBar", nullptr, true},
        {"imgStatusBar", nullptr, true},
        {"pnlRightContainer", nullptr, true},
        {"lvArchivos", nullptr, true},
        {"edtSearch", nullptr, true},
        {"imWait", nullptr, true},
        {"WMP", nullptr, true},
        {"Splitter", nullptr, true},
    };
    for (const auto& c : controls) {
        auto* widget = w.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.hint) {
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        }
        EXPECT_EQ(widget->isVisibleTo(widget->parentWidget()), c.visible) << c.name;
    }
    for (const char* name : {"Timer1", "TimGarbageCollector", "timMMF", "TimWaitCursor"})
        EXPECT_NE(w.findChild<QTimer*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"PopupMenu", "PopupEncryptMenu", "PopupManipulation"})
        EXPECT_NE(w.findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(w.Timer1->interval(), kTimer1IntervalMs);
    EXPECT_EQ(w.TimGarbageCollector->interval(), 5000);
    EXPECT_TRUE(w.TimGarbageCollector->isActive()) << "the sweep timer starts with the window";
    EXPECT_TRUE(w.sbListEncrypted->isCheckable());
    EXPECT_EQ(w.windowTitle(), "Telvarin Graphic Viewer");
    EXPECT_EQ(w.pnlRightContainer->minimumWidth(), 140);
}

TEST_F(ViewerWindow, StartsHiddenWithDefaultsAndEndsOnTheTrayMenu) {
    TfrmViewer w(start_);
    EXPECT_TRUE(w.isMinimized()) << "without a notification area the window waits minimised";
    EXPECT_EQ(w.sbCopyFile->toolTip(), "Copiar a " + QDir::homePath() + "/");
    EXPECT_TRUE(w.mnuAutoAjustar->isChecked());
    EXPECT_TRUE(w.mnuCopyMode->isChecked());
    EXPECT_FALSE(w.mnuMoveMode->isChecked());
    EXPECT_TRUE(w.mnuEXIFinPicture->isChecked());
    EXPECT_EQ(w.state().tempPrefix.right(7), "/msidtf");

    QSignalSpy end(&w, &TfrmViewer::programEndRequested);
    postViewerMessage(&w, WM_TRAYICON, 0, 512);  // a mere move over the icon
    settle();
    EXPECT_EQ(end.count(), 0);
    postViewerMessage(&w, WM_TRAYICON, 0, kTrayRightButtonUp);
    settle();
    EXPECT_EQ(end.count(), 1);

    EXPECT_TRUE(w.Shutdown());
    EXPECT_EQ(setting("ASK_UPGRADE1.2.3.4"), "1");
    EXPECT_EQ(setting("File"), "<missing>") << "nothing selected, not visiting: File untouched";
}

TEST_F(ViewerWindow, HandOverVisitsAndSavesTheWayBack) {
    writeSettings("[QWXSettings]\nFile=" + (root_ + "fotos/f03.jpg").toUtf8() + "\nSmartOrder=1\n");
    TfrmViewer w(start_);
    EXPECT_TRUE(w.mnuSmartOrder->isChecked());
    EXPECT_EQ(w.windowTitle(), "Telvarin© Graphic Viewer (" + root_ + "fotos/f03.jpg)");
    EXPECT_FALSE(w.state().visiting);

    postViewerMessage(&w, WM_HANDOVER, 0, 0, QFile::encodeName(root_ + "otra/c.jpg"));
    EXPECT_EQ(w.state().returnPath, "") << "posted, not handled inline";
    settle();
    EXPECT_EQ(w.windowTitle(), "Telvarin© Graphic Viewer (" + root_ + "otra/c.jpg)");
    EXPECT_TRUE(w.state().visiting);
    EXPECT_EQ(w.state().returnPath, root_ + "fotos/f03.jpg");
    EXPECT_TRUE(w.isVisible() && !w.isMinimized()) << "a hand-over shows the window";
    EXPECT_TRUE(w.Timer1->isActive()) << "AutoHide runs while the window is shown";

    w.HideToTray();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.windowTitle(), "Telvarin© Graphic Viewer (" + root_ + "otra/c.jpg)") << "caption restored";
    EXPECT_TRUE(w.lvArchivos->isVisibleTo(&w));
    w.ShowFromTray();
    EXPECT_TRUE(w.Timer1->isActive());

    EXPECT_TRUE(w.Shutdown());
    EXPECT_EQ(setting("File"), root_ + "fotos/f03.jpg") << "the visit never replaces the remembered file";
    EXPECT_EQ(setting("Path"), root_ + "otra/");
}

// -AUTORUN opens the last sub-folder of the program's own folder, on the
// command line and handed over alike.
TEST_F(ViewerWindow, AutorunOpensTheLastSubFolderOfTheProgramFolder) {
    touch(start_.programPath);
    touch(root_ + "bin/alfa/x.jpg");
    touch(root_ + "bin/beta/y.jpg");
    touch(root_ + "bin/beta/z.jpg");
    touch(root_ + "bin/zeta.txt");
    start_.args = {"-autorun"};
    TfrmViewer w(start_);
    EXPECT_EQ(w.state().currentFolder, root_ + "bin/beta/");
    EXPECT_EQ(w.windowTitle(), "Telvarin© Graphic Viewer (" + root_ + "bin/beta/y.jpg)");
    EXPECT_TRUE(w.isVisible() && !w.isMinimized()) << "an argument shows the window";

    w.folderBrowser().OpenPath(root_ + "otra/c.jpg");
    postViewerMessage(&w, WM_HANDOVER, 0, 0, "-AUTORUN");
    settle();
    EXPECT_EQ(w.state().currentFolder, root_ + "bin/beta/");
    EXPECT_FALSE(w.state().visiting) << "autorun is no visit";
}

// A settings file that exists but cannot be read is never replaced by defaults.
TEST_F(ViewerWindow, UnreadableSettingsAreNotOverwritten) {
    // Larger than the store reads: a file that is readable and writable, but
    // whose content the program cannot take.
    QByteArray big = "[QWXSettings]\nAutoAjustar=0\n";
    big += QByteArray(platform::kMaxIniFileBytes, ';');
    writeSettings(big);
    TfrmViewer w(start_);
    EXPECT_TRUE(w.mnuAutoAjustar->isChecked()) << "defaults in use";
    EXPECT_FALSE(w.Shutdown());
    QFile f(start_.settingsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), big.size()) << "left as it was";
    EXPECT_TRUE(f.read(40).startsWith("[QWXSettings]\nAutoAjustar=0\n"));
}

// A hand-over, then the pointer enters and leaves the window with AutoHide on:
// the window goes back to the file shown before and hides.
TEST_F(ViewerWindow, AutoHideReturnsFromAVisit) {
    writeSettings("[QWXSettings]\nAutoHide=1\nFile=" + (root_ + "fotos/f07.jpg").toUtf8() + "\n");
    TfrmViewer w(start_);
    postViewerMessage(&w, WM_HANDOVER, 0, 0, QFile::encodeName(root_ + "otra/c.jpg"));
    settle();
    ASSERT_TRUE(w.isVisible() && !w.isMinimized());
    QCursor::setPos(w.frameGeometry().center());
    if (QCursor::pos() != w.frameGeometry().center()) GTEST_SKIP() << "this platform cannot move the pointer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state().pointerEntered; }, 2000));

    QCursor::setPos(w.frameGeometry().bottomRight() + QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMinimized() || !w.isVisible(); }, 2000));
    EXPECT_EQ(w.windowTitle(), "Telvarin© Graphic Viewer (" + root_ + "fotos/f07.jpg)");
    EXPECT_TRUE(w.state().visiting) << "AutoHide does not end the visit";
    EXPECT_FALSE(w.state().pointerEntered);
    EXPECT_FALSE(w.Timer1->isActive());
}

// Started to show one file: leaving the window ends the program.
TEST_F(ViewerWindow, AutoHideEndsAOneFileVisit) {
    writeSettings("[QWXSettings]\nAutoHide=1\n");
    start_.args = {root_ + "otra/c.jpg"};
    TfrmViewer w(start_);
    QSignalSpy end(&w, &TfrmViewer::programEndRequested);
    ASSERT_TRUE(w.isVisible() && !w.isMinimized());
    QCursor::setPos(w.frameGeometry().center());
    if (QCursor::pos() != w.frameGeometry().center()) GTEST_SKIP() << "this platform cannot move the pointer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state().pointerEntered; }, 2000));
    QCursor::setPos(w.frameGeometry().topLeft() - QPoint(30, 30));
    ASSERT_TRUE(end.wait(2000));
    EXPECT_EQ(end.count(), 1) << "asked once";
}

TEST_F(ViewerWindow, PostedListMessages) {
    TfrmViewer w({QStringList{root_ + "fotos/f01.jpg"}, root_, start_.programPath, "", start_.settingsPath, ""});
    ASSERT_TRUE(w.isVisible());
    auto& browser = w.folderBrowser();
    ASSERT_EQ(browser.selectedCaption(), "f01.jpg");

    // The folder changed: listed again, the selection kept.
    touch(root_ + "fotos/f00.jpg");
    postViewerMessage(&w, WM_FOLDER_CHANGED);
    settle();
    EXPECT_EQ(browser.model()->count(), 41);
    EXPECT_EQ(browser.selectedCaption(), "f01.jpg");

    // Page Down again: only while the selection is still where it was.
    const int row = browser.selectedRow();
    postViewerMessage(&w, WM_PAGEDOWN_AGAIN, row + 1);
    settle();
    EXPECT_EQ(browser.selectedRow(), row) << "the selection moved meanwhile: nothing";
    postViewerMessage(&w, WM_PAGEDOWN_AGAIN, row);
    settle();
    EXPECT_GT(browser.selectedRow(), row);
    const int paged = browser.selectedRow();
    postViewerMessage(&w, WM_PAGEUP_AGAIN, paged);
    settle();
    EXPECT_LT(browser.selectedRow(), paged);
    browser.selectRow(0);
    postViewerMessage(&w, WM_PAGEUP_AGAIN, 0);
    settle();
    EXPECT_EQ(browser.selectedRow(), 0) << "nothing above the first entry";
}

} // namespace
