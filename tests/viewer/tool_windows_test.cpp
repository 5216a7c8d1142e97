// The full-screen, quick-button and graph windows as widgets: what they
// forward, where their parts sit, what they draw; and the folder banner on
// the full-screen window's label, stepped by the test instead of by time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "browser/folder_banner.h"
#include "viewer/widgets/frm_flechitas.h"
#include "viewer/widgets/frm_full_screen.h"
#include "viewer/widgets/frm_grafico.h"

namespace telvarin::viewer {
namespace {

TEST(FullScreenWindow, ForwardsKeysAndTheWheelAndHoldsTheArea) {
    TFrmFullScreen w(nullptr);
    w.setGeometry(0, 0, 800, 600);
    w.show();
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;
    QList<std::pair<int, QPoint>> wheels;
    w.OnForwardKeyDown = [&](int key, Qt::KeyboardModifiers m) {
        keys.append({key, m});
        return true;
    };
    w.OnForwardMouseWheel = [&](int delta, QPoint global) {
        wheels.append({delta, global});
        return true;
    };
    QWidget area;
    w.takePanel(&area);
    EXPECT_EQ(area.parentWidget(), &w);
    EXPECT_EQ(area.geometry(), QRect(0, 0, 800, 600));

    QTest::keyClick(&w, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(keys, (QList<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_Shift, Qt::ShiftModifier},
                                                                  {Qt::Key_Return, Qt::ShiftModifier},
                                                                  {Qt::Key_PageDown, Qt::NoModifier}}))
        << "every key as it came, Shift itself too";
    QWheelEvent wheel(QPointF(10, 20), QPointF(110, 220), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &wheel);
    EXPECT_EQ(wheels, (QList<std::pair<int, QPoint>>{{-120, QPoint(110, 220)}}));

    w.resize(1024, 768);
    EXPECT_EQ(area.size(), QSize(1024, 768)) << "the area follows the window";
    w.releasePanel();
    area.setParent(nullptr);
}

// The banner's fade on lblTexto, one timer step at a time: the text centred
// on the window while the picture area is hidden, the grey levels and how
// long each is held (about a second in all), then the area back.
TEST(FullScreenWindow, FolderBannerSteps) {
    TFrmFullScreen w(nullptr);
    w.setGeometry(0, 0, 1280, 800);
    QWidget area;
    w.takePanel(&area);
    w.show();
    browser::FolderBanner banner;
    banner.setLabel(&w);
    auto* timer = banner.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);

    banner.show(QStringLiteral("/fotos/2016/"));
    EXPECT_FALSE(area.isVisible());
    ASSERT_TRUE(w.lblTexto->isVisible());
    EXPECT_EQ(w.lblTexto->text(), "/fotos/2016/");
    EXPECT_EQ(w.lblTexto->font().pixelSize(), 21);
    EXPECT_LE(std::abs(w.lblTexto->geometry().center().x() - 640), 1);
    EXPECT_LE(std::abs(w.lblTexto->geometry().center().y() - 400), 1);

    QList<int> greys;
    int totalMs = 0;
    for (int step = 0; step < 40 && banner.running(); ++step) {
        greys << w.lblTexto->palette().color(QPalette::WindowText).red();
        totalMs += timer->interval();
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");  // the test's clock: the step's time is up
    }
    EXPECT_EQ(greys, QList<int>({0, 20, 50, 90, 110, 145, 180, 200, 255, 200, 180, 145, 110, 90, 50, 20}));
    EXPECT_EQ(totalMs, 1000);
    EXPECT_FALSE(w.lblTexto->isVisible());
    EXPECT_TRUE(area.isVisible());
    w.releasePanel();
    area.setParent(nullptr);
}

TEST(QuickButtons, SizeButtonsAndTheirSignals) {
    QPointer<TfrmFlechitas> w = new TfrmFlechitas;
    EXPECT_EQ(w->size(), QSize(33, 107));
    EXPECT_EQ(w->sbFolderUp->geometry(), QRect(2, 2, 24, 24));
    EXPECT_EQ(w->sbMovePrevious->geometry(), QRect(2, 27, 24, 24));
    EXPECT_EQ(w->sbMoveNext->geometry(), QRect(2, 52, 24, 24));
    EXPECT_EQ(w->sbFolderUp->toolTip(), "Subir un Nivel");
    EXPECT_TRUE(w->sbCerrar->geometry().bottom() < 107);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating)) << "keys stay where the user types";

    w->show();
    QSignalSpy next(w.data(), &TfrmFlechitas::nextRightReleased);
    QSignalSpy previous(w.data(), &TfrmFlechitas::previousRightReleased);
    QTest::mouseClick(w->sbMoveNext, Qt::RightButton);
    QTest::mouseClick(w->sbMovePrevious, Qt::RightButton);
    QTest::mouseRelease(w->sbMoveNext, Qt::RightButton, {}, QPoint(40, 5));  // released off the button
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(previous.count(), 1);

    QTest::mouseClick(w->sbCerrar, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closing frees it";
}

TEST(GraphWindow, DrawsTheTracesAndHidesOnClickOrKey) {
    TFrmGrafico g;
    EXPECT_EQ(g.size(), QSize(442, 164));
    EXPECT_EQ(g.windowTitle(), "Gráfico");
    const QColor silver(192, 192, 192);
    auto gridAt = [&](int y) {
        for (int x = 0; x < 10; ++x)
            if (g.canvas().pixelColor(x, y) == silver) return true;
        return false;
    };

    const QColor red(200, 0, 0);  // red at level 39, off the dotted lines
    g.ShowGraphSample(red);
    g.ShowGraphSample(red);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.windowTitle(), "[R=200 G=0 B=0]");
    EXPECT_EQ(g.canvas().pixelColor(3, 39), QColor(Qt::red));
    EXPECT_EQ(g.canvas().pixelColor(3, 159), QColor(0, 0, 255)) << "blue 0 over green 0, drawn last";
    EXPECT_TRUE(gridAt(83)) << "the dotted line of 127";

    for (int i = 0; i < 219; ++i) g.PlotColour(red);
    EXPECT_EQ(g.canvas().pixelColor(3, 39), QColor(Qt::white)) << "the 221st sample wiped it";
    EXPECT_TRUE(gridAt(5));

    QTest::keyClick(&g, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(g.isVisible()) << "Shift is the key that feeds it";
    QTest::keyClick(&g, Qt::Key_A);
    EXPECT_FALSE(g.isVisible());
    g.PlotColour(red);
    g.PlotColour(red);
    ASSERT_EQ(g.canvas().pixelColor(3, 39), QColor(Qt::red));
    g.ShowGraphSample(red);
    EXPECT_EQ(g.canvas().pixelColor(3, 39), QColor(Qt::white)) << "a fresh showing starts wiped";
    QTest::mouseClick(&g, Qt::LeftButton);
    EXPECT_FALSE(g.isVisible());
}

} // namespace
} // namespace telvarin::viewer
