// The main window in-process, on the offscreen platform (no notification area
// there, so "hidden" means minimised). Its rules are the controller's
// (viewer_test.cpp); here: the controls and the orders the form carries out.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/frm_viewer.h"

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

} // namespace
