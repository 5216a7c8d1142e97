// The main window in-process, on the offscreen platform (no notification area
// there, so "hidden" means minimised). Its rules are the controller's
// (viewer_test.cpp); here: the controls and the orders the form carries out.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QToolButton>

#include "app/folder_progress.h"
#include "app/frm_viewer.h"
#include "app/menus.h"
#include "viewer/widgets/picture_widget.h"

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
        // Installed by a package: the offer to install does not open its box.
        touch(root_ + "system/applications/telvarin.desktop");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root_ + "system"));
        start_.cwd = root_;
        start_.programPath = root_ + "bin/telvarin";
        start_.programVersion = "1.2.3.4";
        start_.settingsPath = root_ + "cfg/Telvarin.ini";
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
        EXPECT_NE(w.viewer().findChild<QTimer*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"PopupMenu", "PopupEncryptMenu", "PopupManipulation"})
        EXPECT_NE(w.findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(w.viewer().Timer1->interval(), kTimer1IntervalMs);
    EXPECT_EQ(w.viewer().TimGarbageCollector->interval(), 5000);
    EXPECT_TRUE(w.sbListEncrypted->isCheckable());
    EXPECT_EQ(w.windowTitle(), "Telvarin Graphic Viewer");
    EXPECT_EQ(w.pnlRightContainer->minimumWidth(), 140);
}

// The form only carries out the controller's orders: hiding blanks nothing
// for good, and showing brings the window back with its caption.
TEST_F(ViewerWindow, HideAndShowThroughTheController) {
    start_.args = {root_ + "otra/c.jpg"};
    TfrmViewer w(start_);
    ASSERT_TRUE(w.isVisible() && !w.isMinimized()) << "an argument shows the window";
    const QString caption = "Telvarin© Graphic Viewer (" + root_ + "otra/c.jpg)";
    EXPECT_EQ(w.windowTitle(), caption);
    w.viewer().HideToTray();
    EXPECT_TRUE(w.isMinimized() || !w.isVisible());
    EXPECT_EQ(w.windowTitle(), caption) << "caption restored after hiding";
    EXPECT_TRUE(w.lvArchivos->isVisibleTo(&w));
    w.viewer().ShowFromTray();
    EXPECT_TRUE(w.isVisible() && !w.isMinimized());
    EXPECT_TRUE(w.viewer().Timer1->isActive());
}

// Every item of the three menus, every tool button and the keys, wherever
// the keyboard is, give exactly one command, the one their table names: the
// menus' shortcuts are labels, so a key never acts twice.
TEST_F(ViewerWindow, EveryMenuItemButtonAndKeyGivesItsCommandOnce) {
    using browser::Command;
    start_.args = {root_ + "fotos/f05.jpg"};
    TfrmViewer w(start_);
    std::vector<Command> seen;
    w.viewer().watchCommands([&](Command c) { seen.push_back(c); });
    auto expectOnly = [&](Command c, const char* what) {
        EXPECT_EQ(seen, std::vector<Command>{c}) << what;
        seen.clear();
    };

    int items = 0;
    for (const MenuItemSpec& item : MenuItems()) {
        QAction* a = w.findChild<QAction*>(QLatin1String(item.name));
        ASSERT_NE(a, nullptr) << item.name;
        if (item.command == Command::None) {
            EXPECT_NE(a->menu(), nullptr) << item.name << " holds a sub-menu";
            continue;
        }
        ++items;
        // Items that do not apply to the file shown are greyed (decrypting a
        // plain file); enabled, each still reaches its command.
        a->setEnabled(true);
        const bool checked = a->isChecked();
        a->trigger();
        expectOnly(item.command, item.name);
        EXPECT_EQ(a->isChecked(), checked) << item.name << ": the check mark is the controller's to set";
    }
    EXPECT_EQ(items, 42);

    const struct {
        QToolButton* button;
        Qt::MouseButton mouse;
        Command command;
        const char* what;
    } buttons[] = {
        {w.sbMoveNext, Qt::LeftButton, Command::MoveDown1, "sbMoveNext"},
        {w.sbMoveNext, Qt::RightButton, Command::MoveDown5, "sbMoveNext, right button"},
        {w.sbMovePrevious, Qt::LeftButton, Command::MoveUp1, "sbMovePrevious"},
        {w.sbMovePrevious, Qt::RightButton, Command::MoveUp5, "sbMovePrevious, right button"},
        {w.sbFolderUp, Qt::LeftButton, Command::GoUp, "sbFolderUp"},
        {w.sbChooseFolder, Qt::LeftButton, Command::ChooseFolder, "sbChooseFolder"},
        {w.sbCopyFile, Qt::LeftButton, Command::CopySelected, "sbCopyFile"},
        {w.sbSwitchAutoAjustar, Qt::LeftButton, Command::SwitchFit, "sbSwitchAutoAjustar"},
        {w.sbFullScreen, Qt::LeftButton, Command::FullScreenOn, "sbFullScreen"},
        {w.sbListEncrypted, Qt::LeftButton, Command::EncryptedFilterClicked, "sbListEncrypted"},
    };
    for (const auto& b : buttons) {
        b.button->setVisible(true);
        QTest::mouseClick(b.button, b.mouse);
        expectOnly(b.command, b.what);
    }
    QTest::mousePress(w.imgQuitarFiltro, Qt::LeftButton);
    expectOnly(Command::HideSearch, "imgQuitarFiltro");
    for (auto [button, menu] : {std::pair{w.sbOptions, w.PopupMenu}, std::pair{w.sbEncrypt, w.PopupEncryptMenu},
                                std::pair{w.sbManipulation, w.PopupManipulation}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << button->objectName().toStdString();
        menu->hide();
    }
    EXPECT_TRUE(seen.empty());

    // Keys on the list, with the modifier rules.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Command command;
        const char* what;
    } keys[] = {
        {Qt::Key_F9, Qt::NoModifier, Command::AddBookmark, "F9"},
        {Qt::Key_F10, Qt::ShiftModifier, Command::BookmarkBackward, "Shift+F10"},
        {Qt::Key_Q, Qt::AltModifier, Command::Rotate90Left, "Alt+Q"},
        {Qt::Key_E, Qt::AltModifier, Command::ShowExifWindow, "Alt+E"},
        {Qt::Key_F, Qt::AltModifier, Command::ToggleEncryptedFilter, "Alt+F"},
        {Qt::Key_F1, Qt::NoModifier, Command::HelpPage, "F1"},
    };
    for (const auto& k : keys) {
        QTest::keyClick(w.lvArchivos, static_cast<Qt::Key>(k.key), k.modifiers);
        expectOnly(k.command, k.what);
    }
    // The search box passes navigation keys on and keeps the others.
    QTest::keyClick(w.edtSearch, Qt::Key_A);
    EXPECT_TRUE(seen.empty());

    // The full-screen window forwards its keys to the same dispatcher.
    w.viewer().watchCommands({});
    w.viewer().execute(Command::FullScreenOn);
    QWidget* full = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("FrmFullScreen") && t->isVisible()) full = t;
    ASSERT_NE(full, nullptr);
    w.viewer().watchCommands([&](Command c) { seen.push_back(c); });
    QTest::keyClick(full, Qt::Key_F10, Qt::ShiftModifier);
    expectOnly(Command::BookmarkBackward, "Shift+F10 in full screen");
    QTest::keyClick(full, Qt::Key_Escape);
    expectOnly(Command::Escape, "Esc in full screen");
    w.viewer().watchCommands({});
    w.viewer().execute(Command::Escape);
    EXPECT_FALSE(full->isVisible());
}

// Dragging the splitter changes the picture area's size but does not fit the
// picture again (its zoom and pan stay); a change of the window's size does.
TEST_F(ViewerWindow, OnlyAWindowResizeFitsThePictureAgain) {
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(root_ + "fotos/grande.jpg", "JPEG"));
    start_.args = {root_ + "fotos/grande.jpg"};
    TfrmViewer w(start_);
    w.viewer().opener().settleWorker();
    QCoreApplication::processEvents();
    const QRect fitted = w.Imagen->geometry();
    ASSERT_GT(fitted.width(), 1);

    QWidget* handle = w.Splitter->handle(1);
    const int panelBefore = w.Panel->width();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    mouse(QEvent::MouseButtonPress, {1, 20}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {-120, 20}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {-120, 20}, Qt::LeftButton, Qt::NoButton);
    ASSERT_LT(w.Panel->width(), panelBefore) << "the handle was dragged";
    EXPECT_EQ(w.Imagen->geometry(), fitted) << "not fitted again";

    w.resize(w.width() + 80, w.height() + 60);
    QCoreApplication::processEvents();
    w.viewer().opener().settleWorker();  // a larger fit may need a finer decode
    QCoreApplication::processEvents();
    EXPECT_NE(w.Imagen->geometry(), fitted) << "fitted to the window's new size";
}

// In full screen a click on the playing video is the player's: full screen
// stays. A click on the black area around the picture still leaves it.
TEST_F(ViewerWindow, ClickOnTheVideoKeepsFullScreen) {
    start_.args = {root_ + "fotos/f05.jpg"};
    TfrmViewer w(start_);
    w.viewer().execute(browser::Command::FullScreenOn);
    ASSERT_TRUE(w.viewer().state().view.fullScreen);
    w.pnlWMP->show();
    QTest::mouseClick(w.pnlWMP, Qt::LeftButton, {}, w.pnlWMP->rect().center());
    EXPECT_TRUE(w.viewer().state().view.fullScreen) << "a click on the video";
    w.pnlWMP->hide();
    QTest::mouseClick(w.Panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(w.viewer().state().view.fullScreen) << "a click beside the picture";
}

// A window closed maximised opens maximised at the next start, and its
// normal rectangle is kept for when it is restored.
TEST_F(ViewerWindow, MaximisedStateIsRemembered) {
    QDir().mkpath(root_ + "cfg");
    {
        QFile f(start_.settingsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[QWXSettings]\nMaximized.1=1\nWidth.1=640\nHeight.1=400\n");
    }
    start_.args = {root_ + "fotos/f05.jpg"};
    {
        TfrmViewer w(start_);
        EXPECT_TRUE(w.isMaximized());
        w.viewer().Shutdown();
    }
    QFile f(start_.settingsPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("\nMaximized.1=1\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\nWidth.1=640\n")) << "the normal size, not the maximised one";
}

// Copy and move mode are one radio group: the one chosen is marked, the
// other is not.
TEST_F(ViewerWindow, CopyAndMoveModeAreOneRadioGroup) {
    start_.args = {root_ + "fotos/f05.jpg"};
    TfrmViewer w(start_);
    QActionGroup* group = w.mnuCopyMode->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(w.mnuMoveMode->actionGroup(), group);
    EXPECT_TRUE(group->isExclusive()) << "drawn as radio items";
    for (QAction* chosen : {w.mnuMoveMode, w.mnuCopyMode, w.mnuCopyMode}) {
        chosen->trigger();
        EXPECT_TRUE(chosen->isChecked()) << chosen->objectName().toStdString();
        EXPECT_EQ(group->checkedAction(), chosen);
        EXPECT_NE(w.mnuCopyMode->isChecked(), w.mnuMoveMode->isChecked());
    }
}

// F2 opens the caption editor with the name preselected without its
// extension: typing replaces "f05" and keeps ".jpg".
TEST_F(ViewerWindow, F2PreselectsTheNameWithoutItsExtension) {
    start_.args = {root_ + "fotos/f05.jpg"};
    TfrmViewer w(start_);
    QTest::keyClick(w.lvArchivos, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    const bool preselected = QTest::qWaitFor([&] {
        editor = w.lvArchivos->viewport()->findChild<QLineEdit*>();
        return editor && editor->selectedText() == "f05";
    });
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "f05.jpg");
    EXPECT_TRUE(preselected) << editor->selectedText().toStdString();
    QTest::keyClicks(editor, "playa");
    EXPECT_EQ(editor->text(), "playa.jpg");
}

// A folder command's progress box comes up only from a step, once its delay
// has passed, and never over a dialog that waits for the user (the password
// prompt of the command's first file).
TEST(FolderProgressBox, ComesUpOnlyFromAStepAndNeverOverAWaitingDialog) {
    QWidget owner;
    owner.show();
    FolderProgress box(QStringLiteral("Telvarin"), QStringLiteral("Encriptar toda la Carpeta"), 10, &owner);
    QTest::qWait(FolderProgress::kShowAfterMs + 300);
    EXPECT_FALSE(box.isVisible()) << "no timer of its own brings it up";

    QDialog prompt(&owner);
    prompt.setModal(true);
    prompt.show();
    EXPECT_TRUE(box.step(1));
    EXPECT_FALSE(box.isVisible()) << "the prompt is waiting";
    prompt.hide();

    EXPECT_TRUE(box.step(2));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.bar->value(), 2);
    box.btnCancelar->click();
    EXPECT_FALSE(box.step(3)) << "Cancelar stops the command before its next file";
}

} // namespace
