// Full screen and the quick buttons in the real program, on a display of its
// own (a private Xvfb, 1280 x 800, no window manager): the test moves the
// pointer and the keyboard focus, which must not disturb other programs on a
// shared display, nor be disturbed by them. Shift+Enter shows the picture
// centred on a black window over the whole screen, Escape brings the normal
// window back where it was; circles drawn with the pointer open the 33 x 107
// quick-button window under it, and going away closes it.
// Skipped without a display, Xvfb, xdotool or ImageMagick's import.

#include "e2e_support.h"

#include <cmath>

namespace telvarin::e2e {
namespace {

constexpr QSize kScreen(1280, 800);

using FullScreenE2e = OnPrivateDisplay;

TEST_F(FullScreenE2e, ShiftEnterCoversTheScreenAndEscapeReturns) {
    const QColor green(40, 200, 60);
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(green);
    ASSERT_TRUE(picture.save(root_ + "fotos/a.jpg", "JPEG", 90));
    startFirst({root_ + "fotos/a.jpg"});
    const QString size = QStringLiteral("(Size=%1k)").arg(QFileInfo(root_ + "fotos/a.jpg").size() / 1024);
    ASSERT_TRUE(statusNow("Imagen (1600x1200) " + size + " Ajustada")) << readAll(root_ + "status.log").toStdString();
    const QString main = findWindow(caption(root_ + "fotos/a.jpg"));
    ASSERT_FALSE(main.isEmpty());
    QThread::msleep(300);
    const QList<QRect> before = windows();

    press(main, "shift+Return");
    QRect full;
    ASSERT_TRUE(windowWithSize(kScreen, &full)) << "a window over the whole screen";
    EXPECT_EQ(full.topLeft(), QPoint(0, 0));
    // 1600 x 1200 fitted to 1280 x 800: 1067 x 800 at (106, 0), black beside it.
    ASSERT_TRUE(waitFor([&] {
        const QImage s = grab();
        return near(s.pixel(640, 400), green) && near(s.pixel(110, 10), green) && s.pixel(100, 400) == qRgb(0, 0, 0) &&
               s.pixel(1176, 400) == qRgb(0, 0, 0) && s.pixel(1279, 799) == qRgb(0, 0, 0);
    }, 5000)) << "the picture centred on black";

    keys({"Escape"});
    ASSERT_TRUE(waitFor([&] { return windows() == before; }, 5000)) << "the full-screen window gone, the main window where it was";
    ASSERT_TRUE(waitFor([&] {
        const QImage s = grab();
        const QPoint origin = before.first().topLeft();
        return near(s.pixel(origin + QPoint(100, 100)), green);
    }, 5000)) << "the picture back in the window";
    endFirst();
}

TEST_F(FullScreenE2e, CirclesOpenTheQuickButtonsUnderThePointer) {
    startFirst({root_ + "fotos/a.jpg"});
    ASSERT_TRUE(statusNow("Imagen (Size=) - Archivo dañado")) << "an empty file shows nothing and says why, the window is up";
    QThread::msleep(300);
    const QStringList visible = {"search", "--onlyvisible", "--pid", QString::number(first_.processId())};
    const int shown = xdotool(visible).split('\n', Qt::SkipEmptyParts).size();
    const QPoint centre(400, 300);
    QPoint last;
    for (int i = 0; i <= 4 * 12; ++i) {
        const double a = i * 2 * M_PI / 12;
        last = centre + QPoint(qRound(60 * std::cos(a)), qRound(60 * std::sin(a)));
        xdotool({"mousemove", QString::number(last.x()), QString::number(last.y())});
        QThread::msleep(25);  // a few ticks of the window's 10 ms timer per sample
        if (xdotool(visible).split('\n', Qt::SkipEmptyParts).size() > shown) break;
    }
    QRect quick;
    ASSERT_TRUE(windowWithSize(QSize(33, 107), &quick)) << "the quick buttons";
    EXPECT_EQ(quick.topLeft(), last - QPoint(15, 70)) << "under the pointer";

    xdotool({"mousemove", QString::number(quick.right() + 60), QString::number(quick.top())});
    EXPECT_TRUE(waitFor([&] {
        for (const QRect& r : windows())
            if (r.size() == QSize(33, 107)) return false;
        return true;
    }, 5000)) << "closed 60 pixels away";
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
