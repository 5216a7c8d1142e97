// Today's formats in the real program, on a display of its own: a WebP, an
// AVIF, a HEIC and a JPEG XL picture, each written here by the format's own
// encoder from one picture of four coloured quarters, show every quarter in
// its place when the user steps through the folder; an animated GIF
// (ImageMagick) changes its frames on the screen, in the window and in full
// screen. The program's logs are read by order (the latest caption, the paint
// after the step), and the screen is grabbed until it shows what is expected,
// with generous bounds for a loaded machine.
// Skipped without what OnPrivateDisplay needs, an encoder or ImageMagick's convert.

#include "e2e_support.h"

#include <QColor>
#include <QImage>
#include <QStandardPaths>

#include <set>

namespace telvarin::e2e {
namespace {

// Saturated, flat colours far apart: lossy coding keeps each within `near`.
const QColor kRed(220, 40, 40), kGreen(40, 200, 60), kBlue(40, 60, 220), kYellow(230, 210, 40);

// A program that finishes within a minute with status 0 (its output read and
// thrown away); false when it is missing or fails.
bool make(const QString& program, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class TodayFormatsE2e : public OnPrivateDisplay {
protected:
    void SetUp() override {
        OnPrivateDisplay::SetUp();
        if (IsSkipped()) return;
        env_.insert("TELVARIN_PAINT_LOG", root_ + "paint.log");
        QDir().mkpath(root_ + "hoy");
    }

    // The size of the picture area at its latest paint ("painted <ms> WxH"),
    // written after `from` bytes of the log; empty until there is one.
    QSize paintedAfter(qsizetype from) {
        const QString log = readAll(root_ + "paint.log").mid(from);
        const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty()) return {};
        const QStringList size = lines.last().section(' ', 2, 2).split('x');
        return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
    }

    qsizetype paintLogEnd() { return readAll(root_ + "paint.log").size(); }

    // True once the caption log's latest line is the caption of `path`.
    bool showing(const QString& path) {
        return waitFor([&] {
            const QStringList lines = readAll(root_ + "captions.log").split('\n', Qt::SkipEmptyParts);
            return !lines.isEmpty() && lines.last() == caption(path);
        }, 30000);
    }

    // The set of frame colours seen at `point` of the screen (or of a window)
    // until all of `frames` have been seen or `ms` have passed.
    std::set<int> framesSeen(const QList<QColor>& frames, QPoint point, const QString& window, int ms) {
        std::set<int> seen;
        waitFor([&] {
            const QImage shot = grab(window);
            if (shot.valid(point))
                for (int i = 0; i < frames.size(); ++i)
                    if (near(shot.pixel(point), frames[i])) seen.insert(i);
            return seen.size() == size_t(frames.size());
        }, ms);
        return seen;
    }
};

TEST_F(TodayFormatsE2e, EachFormatShowsItsQuartersInPlace) {
    // 800 x 600: red, green above; blue, yellow below. Written as 8-bit RGB
    // (heif-enc misreads a palette PNG).
    QImage source(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            source.setPixel(x, y, (y < 300 ? (x < 400 ? kRed : kGreen) : (x < 400 ? kBlue : kYellow)).rgb());
    const QString png = root_ + "source.png";
    ASSERT_TRUE(source.save(png, "PNG"));

    const QString dir = root_ + "hoy/";
    struct Case {
        QString file, program;
        QStringList args;
    };
    // In the folder's order, so that the Down key steps from one to the next.
    const QList<Case> cases = {
        {"a.webp", "cwebp", {"-quiet", "-q", "90", png, "-o", dir + "a.webp"}},
        {"b.avif", "avifenc", {"-s", "10", png, dir + "b.avif"}},
        {"c.heic", "heif-enc", {"-q", "90", png, "-o", dir + "c.heic"}},
        {"d.jxl", "cjxl", {"-d", "1", png, dir + "d.jxl"}},
    };
    for (const Case& c : cases)
        if (!make(c.program, c.args)) GTEST_SKIP() << c.program.toStdString() << " missing or failing";

    startFirst({dir + cases.first().file});
    QString window;
    qsizetype paintFrom = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if (!window.isEmpty()) {
            paintFrom = paintLogEnd();
            press(window, "Down");
        }
        const QString path = dir + c.file;
        ASSERT_TRUE(showing(path)) << readAll(root_ + "captions.log").toStdString();
        const QString size = QStringLiteral("(Size=%1k)").arg(QFileInfo(path).size() / 1024);
        ASSERT_TRUE(statusNow("Imagen (800x600) " + size + " Ajustada", 30000))
            << readAll(root_ + "status.log").toStdString();
        window = findWindow(caption(path), 30000);
        ASSERT_FALSE(window.isEmpty());
        QSize area;
        ASSERT_TRUE(waitFor([&] { return !(area = paintedAfter(paintFrom)).isEmpty(); }, 30000))
            << "no paint after the step";
        // The fitted picture fills the picture area at the window's top left:
        // the middle of each quarter.
        const int x1 = area.width() / 4, x2 = area.width() * 3 / 4;
        const int y1 = area.height() / 4, y2 = area.height() * 3 / 4;
        QImage shot;
        const auto at = [&](int x, int y) {
            return shot.valid(x, y) ? QString::number(shot.pixel(x, y), 16).toStdString() : std::string("none");
        };
        EXPECT_TRUE(waitFor([&] {
            shot = grab(window);
            return shot.valid(x2, y2) && near(shot.pixel(x1, y1), kRed) && near(shot.pixel(x2, y1), kGreen) &&
                   near(shot.pixel(x1, y2), kBlue) && near(shot.pixel(x2, y2), kYellow);
        }, 20000)) << "area " << area.width() << "x" << area.height() << "; the quarters show " << at(x1, y1) << " "
                   << at(x2, y1) << " " << at(x1, y2) << " " << at(x2, y2);
    }
    endFirst();
}

TEST_F(TodayFormatsE2e, AnimatedGifChangesFramesInTheWindowAndInFullScreen) {
    // Three flat frames of 640 x 480, 0.6 s each, looping for ever.
    const QString gif = root_ + "hoy/anim.gif";
    if (!make("convert", {"-delay", "60", "-size", "640x480", "xc:rgb(220,40,40)", "xc:rgb(40,200,60)",
                          "xc:rgb(40,60,220)", "-loop", "0", gif}))
        GTEST_SKIP() << "ImageMagick's convert missing or failing";
    const QList<QColor> frames = {kRed, kGreen, kBlue};

    startFirst({gif});
    const QString size = QStringLiteral("(Size=%1k)").arg(QFileInfo(gif).size() / 1024);
    ASSERT_TRUE(statusNow("Imagen (640x480) " + size + " Ajustada (3 fotogramas)", 30000))
        << readAll(root_ + "status.log").toStdString();
    const QString window = findWindow(caption(gif), 30000);
    ASSERT_FALSE(window.isEmpty());
    QSize area;
    ASSERT_TRUE(waitFor([&] { return !(area = paintedAfter(0)).isEmpty(); }, 30000));
    EXPECT_EQ(framesSeen(frames, QPoint(area.width() / 2, area.height() / 2), window, 30000).size(), 3u)
        << "every frame on screen in the window";

    press(window, "shift+Return");
    // 640 x 480 fits the 1280 x 800 screen as it is: centred on black.
    ASSERT_TRUE(waitFor([&] {
        const QImage s = grab();
        return s.valid(100, 400) && s.pixel(100, 400) == qRgb(0, 0, 0) && s.pixel(1200, 400) == qRgb(0, 0, 0) &&
               (near(s.pixel(640, 400), kRed) || near(s.pixel(640, 400), kGreen) || near(s.pixel(640, 400), kBlue));
    }, 20000)) << "full screen";
    EXPECT_EQ(framesSeen(frames, QPoint(640, 400), QStringLiteral("root"), 30000).size(), 3u)
        << "every frame on screen in full screen";
    keys({"Escape"});
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
