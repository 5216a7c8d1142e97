// The main window in-process on a desktop of two screens (the offscreen
// platform given two, tests/app/CMakeLists.txt): full screen covers the
// screen the window is on and gives the window back as it was, maximised or
// not; and where the screen cannot be read (the offscreen platform, as a
// Wayland session), the pixel readout reads the program's own drawing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/frm_viewer.h"
#include "viewer/widgets/picture_widget.h"

namespace {

using namespace telvarin;
using browser::Command;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        QDir().mkpath(root_ + "fotos");
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(kGreen);
        ASSERT_TRUE(picture.save(root_ + "fotos/a.jpg", "JPEG", 95));
        // Installed by a package: the offer to install does not open its box.
        QDir().mkpath(root_ + "system/applications");
        QFile desktop(root_ + "system/applications/telvarin.desktop");
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root_ + "system"));
        start_.cwd = root_;
        start_.programPath = root_ + "bin/telvarin";
        start_.programVersion = "1.2.3.4";
        start_.settingsPath = root_ + "cfg/Telvarin.ini";
        start_.args = {root_ + "fotos/a.jpg"};
    }

    static QWidget* fullScreenWindow() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("FrmFullScreen") && t->isVisible()) return t;
        return nullptr;
    }

    static constexpr QColor kGreen{40, 200, 60};
    QTemporaryDir dir_;
    QString root_;
    ViewerStart start_;
};

TEST_F(ScreensTest, FullScreenCoversTheWindowsScreenAndGivesTheWindowBack) {
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "needs the two-screen offscreen platform";
    QScreen* right = QGuiApplication::screens().at(1);
    for (const bool maximised : {false, true}) {
        TfrmViewer w(start_);
        ASSERT_TRUE(w.isVisible());
        w.windowHandle()->setScreen(right);
        w.setGeometry(QRect(right->geometry().topLeft() + QPoint(60, 40), QSize(900, 600)));
        if (maximised) w.showMaximized();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.screen(), right);
        const QRect geometry = w.geometry();
        const QList<int> sizes = w.Splitter->sizes();

        w.viewer().execute(Command::FullScreenOn);
        QWidget* full = fullScreenWindow();
        ASSERT_NE(full, nullptr) << maximised;
        EXPECT_EQ(full->geometry(), right->geometry()) << maximised << ": the screen the window is on";
        EXPECT_EQ(w.Panel->window(), full);

        w.viewer().execute(Command::Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(fullScreenWindow(), nullptr);
        EXPECT_EQ(w.isMaximized(), maximised);
        EXPECT_EQ(w.geometry(), geometry) << maximised;
        EXPECT_EQ(w.Splitter->sizes(), sizes) << maximised;
        EXPECT_EQ(w.Panel->window(), &w);
        EXPECT_TRUE(w.pnlStatusBar->isVisible());
        EXPECT_EQ(w.pnlStatusBar->geometry().bottom(), w.Panel->height() - 1);
        EXPECT_GT(w.sbSwitchAutoAjustar->x(), w.sbFullScreen->x()) << "the status panel's buttons from the right";
        EXPECT_GT(w.sbFullScreen->x(), w.sbListEncrypted->x());
    }
}

// Shift held over the picture: the colour comes from the picture area as the
// program draws it, in the window and in full screen.
TEST_F(ScreensTest, PixelReadoutFromTheProgramsOwnDrawing) {
    TfrmViewer w(start_);
    for (const bool full : {false, true}) {
        if (full) w.viewer().execute(Command::FullScreenOn);
        QCoreApplication::processEvents();
        w.viewer().opener().settleWorker();  // the picture comes from the worker
        QCoreApplication::processEvents();
        const QPoint centre = w.Imagen->rect().center();
        QCursor::setPos(w.Imagen->mapToGlobal(centre));
        w.viewer().ImagenMouseMove(centre, true);
        w.viewer().ImagenMouseMove(centre, true);
        QWidget* graph = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("FrmGrafico") && t->isVisible()) graph = t;
        ASSERT_NE(graph, nullptr) << full;
        const auto m = QRegularExpression(R"(^\[R=(\d+) G=(\d+) B=(\d+)\]$)").match(graph->windowTitle());
        ASSERT_TRUE(m.hasMatch()) << graph->windowTitle().toStdString();
        EXPECT_NEAR(m.captured(1).toInt(), kGreen.red(), 3) << full;
        EXPECT_NEAR(m.captured(2).toInt(), kGreen.green(), 3) << full;
        EXPECT_NEAR(m.captured(3).toInt(), kGreen.blue(), 3) << full;
        w.viewer().ImagenMouseMove(centre, false);
        EXPECT_FALSE(graph->isVisible());
    }
}

} // namespace
