// The controller's full screen, quick buttons and pointer tools against the
// recording window: what switches full screen, the picture laid out for the
// screen from a decode that covers it, the gesture on the tick, the pixel
// readout and the vexing cursor's glide.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>

#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "platform/media_player.h"
#include "viewer/gesture.h"
#include "viewer/opening.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;

void writeJpeg(const QString& path, QSize size, QColor colour = QColor(200, 40, 40)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "JPEG", 80));
}

class FullScreen : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) writeJpeg(root_ + "pics/" + name, {1600, 1200});
    }

    std::unique_ptr<Viewer> startedOn(const QString& name) {
        start_.args = {root_ + "pics/" + name};
        return started();
    }

    bool fullScreen(Viewer& v) { return v.state().view.fullScreen; }
};

// Shift+Enter lays the picture out for the screen (1280 x 800 here): the held
// decode (half scale, enough for the window) does not cover 1067 x 800, so it
// stands in while the worker decodes the file at the scale that does; Escape
// comes back to the window and reuses that larger decode.
TEST_F(FullScreen, ShiftEnterFitsTheScreenAndEscapeReturns) {
    auto v = startedOn("a.jpg");
    EXPECT_EQ(window_.bounds, QRect(0, 0, 531, 398));
    EXPECT_EQ(window_.picture.size(), QSize(800, 600)) << "the window needs half the pixels";

    EXPECT_TRUE(v->keyDown(Qt::Key_Return, Qt::ShiftModifier));
    EXPECT_TRUE(fullScreen(*v));
    EXPECT_EQ(window_.tools.calls, QStringList({"enter full screen"}));
    EXPECT_EQ(window_.bounds, QRect(106, 0, 1067, 800)) << "fitted to the screen and centred";
    EXPECT_EQ(window_.picture.size(), QSize(800, 600)) << "the held decode at once";
    EXPECT_EQ(window_.status, "Imagen (1600x1200) " + viewer::FileSizeText(root_ + "pics/a.jpg", QLocale::system()) + " Ajustada");
    v->opener().settleWorker();
    EXPECT_EQ(window_.picture.size(), QSize(1600, 1200)) << "then the decode that covers the screen";
    EXPECT_EQ(window_.bounds, QRect(106, 0, 1067, 800));
    const qint64 fullScreenPixels = window_.picture.cacheKey();

    window_.calls.clear();
    v->state().shell.pointerEntered = true;
    EXPECT_TRUE(v->keyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(fullScreen(*v));
    EXPECT_EQ(window_.calls, QStringList({"leave full screen", "show"})) << "the window comes to the front";
    EXPECT_FALSE(v->state().shell.pointerEntered);
    EXPECT_EQ(window_.bounds, QRect(0, 0, 531, 398));
    EXPECT_EQ(window_.picture.cacheKey(), fullScreenPixels) << "the decode held covers the window";
}

struct SwitchCase {
    const char* name;
    std::function<void(Viewer&)> event;
    bool stillFullScreen;
};

TEST_F(FullScreen, WhatEndsIt) {
    const SwitchCase cases[] = {
        {"Backspace goes up, then leaves", [](Viewer& v) { v.keyDown(Qt::Key_Backspace, Qt::NoModifier); }, false},
        {"a left click beside the picture", [](Viewer& v) { v.PanelMouseUp(Qt::LeftButton); }, false},
        {"a right click beside it only fits again", [](Viewer& v) { v.PanelMouseUp(Qt::RightButton); }, true},
        {"Shift+Enter again", [](Viewer& v) { v.keyDown(Qt::Key_Return, Qt::ShiftModifier); }, false},
        {"the button does not enter twice", [](Viewer& v) { v.execute(browser::Command::FullScreenOn); }, true},
        {"a climb that ends on a file", [](Viewer& v) {
             postViewerMessage(&v, WM_CHECK_FULLSCREEN);
             settle();
         }, true},
    };
    for (const auto& c : cases) {
        auto v = startedOn("a.jpg");
        v->execute(browser::Command::FullScreenOn);
        ASSERT_TRUE(fullScreen(*v)) << c.name;
        window_.tools.calls.clear();
        c.event(*v);
        EXPECT_EQ(fullScreen(*v), c.stillFullScreen) << c.name;
        EXPECT_TRUE(window_.tools.calls.isEmpty()) << c.name << ": no second full-screen window";
    }
}

TEST_F(FullScreen, ShiftEnterOnAVideoIsThePlayersOwn) {
    touch(root_ + "pics/clip.avi");
    auto v = startedOn("clip.avi");
    ASSERT_EQ(v->state().view.contentKind, ContentKind::Video);
    v->keyDown(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(fullScreen(*v));
    EXPECT_TRUE(v->player().fullScreen());
    EXPECT_TRUE(window_.tools.calls.isEmpty());
}

TEST_F(FullScreen, CommandLineSwitchEntersOnceShown) {
    start_.args = {"-FullScreen", root_ + "pics/b.jpg"};
    auto v = started();
    EXPECT_TRUE(fullScreen(*v));
    EXPECT_TRUE(window_.shown);
    EXPECT_EQ(window_.tools.calls, QStringList({"enter full screen"}));
    EXPECT_EQ(window_.bounds, QRect(106, 0, 1067, 800));
}

// The gesture runs on the tick with the pointer wherever it is: two circles
// open the quick buttons under it, 41 pixels beyond them close them, and
// hiding the window closes them too.
TEST_F(FullScreen, CirclesOpenTheQuickButtonsUnderThePointer) {
    auto v = startedOn("a.jpg");
    const QPoint centre(600, 400);
    for (int i = 0; i <= 3 * 16 && !window_.tools.quickButtons; ++i) {
        const double a = i * 2 * M_PI / 16;
        window_.pointer = centre + QPoint(qRound(50 * std::cos(a)), qRound(50 * std::sin(a)));
        v->TrackGesture();
    }
    ASSERT_TRUE(window_.tools.quickButtons);
    const QPoint at = window_.pointer;
    EXPECT_EQ(*window_.tools.quickButtons, QRect(at.x() - 15, at.y() - 70, 33, 107));

    window_.pointer = at + QPoint(-15 - 40, 0);  // 40 left of the left edge: stays
    v->TrackGesture();
    EXPECT_TRUE(window_.tools.quickButtons);
    window_.pointer = at + QPoint(-15 - 41, 0);
    v->TrackGesture();
    EXPECT_FALSE(window_.tools.quickButtons);

    const int before = window_.toolWindowsClosed;
    v->HideToTray();
    EXPECT_EQ(window_.toolWindowsClosed, before + 1) << "the graph and the quick buttons go with the window";
}

// Shift held over the picture reads the pixel under the pointer into the
// graph with the crosshair; without Shift the hand is back and the graph
// hides; a drag under way is only a drag.
TEST_F(FullScreen, ShiftOverThePictureFeedsTheGraph) {
    auto v = startedOn("a.jpg");
    window_.tools.pixel = QColor(255, 0, 0);
    v->ImagenMouseMove({10, 10}, true);
    v->ImagenMouseMove({12, 10}, true);
    EXPECT_TRUE(window_.tools.crosshair);
    EXPECT_EQ(window_.tools.samples, QList<QColor>({QColor(255, 0, 0), QColor(255, 0, 0)}));
    v->ImagenMouseMove({14, 10}, false);
    EXPECT_FALSE(window_.tools.crosshair);
    EXPECT_FALSE(window_.tools.graphShown);

    v->ImagenMouseDown({14, 10});
    v->ImagenMouseMove({30, 10}, true);
    EXPECT_EQ(window_.tools.samples.size(), 2) << "dragging";
    EXPECT_EQ(window_.bounds.topLeft(), QPoint(16, 0));
}

class Vexing : public FullScreen {
protected:
    void SetUp() override {
        FullScreen::SetUp();
        window_.tools.movable = true;
        window_.pointer = window_.tools.area.center();
    }
    // Waits for the glide under way to end; the pointer's last place.
    QPoint glided() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.tools.moves.size() == 41; }, 3000));
        QTest::qWait(30);
        return window_.tools.moves.isEmpty() ? QPoint() : window_.tools.moves.last();
    }
};

// In the window the third opening in a row under the pointer glides it a
// quarter of the way into the list; a click on the picture starts the count
// again.
TEST_F(Vexing, ThirdOpeningUnderThePointerGlidesOntoTheList) {
    auto v = startedOn("a.jpg");  // opened while hidden; showing the window starts at 0
    // Each picture is shown before the next key (an opening a later key
    // cancels never reaches the screen, so it does not count).
    const auto step = [&](int key) {
        v->keyDown(key, Qt::NoModifier);
        v->opener().settleWorker();
    };
    step(Qt::Key_Down);  // 1
    v->ImagenMouseUp({5, 5}, Qt::LeftButton, false);  // a click: 0 (the zoom opens nothing)
    step(Qt::Key_Down);  // 1
    step(Qt::Key_Down);  // 2
    EXPECT_TRUE(window_.tools.moves.isEmpty());
    const QPoint from = window_.pointer;
    step(Qt::Key_Up);  // 3
    const QRect list = window_.tools.list;
    EXPECT_EQ(glided(), QPoint(list.left() + list.width() / 4, from.y()));
    ASSERT_FALSE(window_.tools.moves.isEmpty());
    EXPECT_EQ(window_.tools.moves.first(), from);
    EXPECT_EQ(v->state().view.vexingCount, 0);
}

// In full screen every opening glides the pointer to the screen's right edge,
// the first too; an opening during a glide neither counts nor starts another.
TEST_F(Vexing, FullScreenGlidesAfterEveryOpening) {
    auto v = startedOn("a.jpg");
    window_.pointer = QPoint(-50, -50);  // nowhere near the picture
    v->keyDown(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.tools.moves.isEmpty(); }, 1000));
    v->keyDown(Qt::Key_Down, Qt::NoModifier);  // during the glide
    EXPECT_EQ(glided(), QPoint(1280, -50));
    EXPECT_EQ(v->state().view.vexingCount, 0);
}

TEST_F(Vexing, NothingWhereThePointerCannotMove) {
    window_.tools.movable = false;
    auto v = startedOn("a.jpg");
    for (int i = 0; i < 3; ++i) v->keyDown(Qt::Key_Down, Qt::NoModifier);
    v->keyDown(Qt::Key_Return, Qt::ShiftModifier);
    QTest::qWait(50);
    EXPECT_TRUE(window_.tools.moves.isEmpty());
}

} // namespace
