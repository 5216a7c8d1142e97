// The slideshow in the real program, on a display of its own: F4 covers the
// screen and shows the pictures one after the other in the list's order, a
// key ends it where it stands (doing nothing else), and a show that reaches
// the last picture ends by itself, giving the window back. The order by the
// date taken is walked the same way.
//
// Everything is read from the program's caption log (which picture is
// selected), by order, and from the screen; each wait is on what the
// program shows, with timeouts generous enough for a loaded machine.
// Skipped without a display, Xvfb, xdotool or ImageMagick's import.

#include "e2e_support.h"

#include <QImage>

#include "../metadata/exif_builder.h"

namespace telvarin::e2e {
namespace {

constexpr QSize kScreen(1280, 800);
constexpr int kPictureWaitMs = 30000;

class SlideshowE2e : public OnPrivateDisplay {
protected:
    void SetUp() override {
        OnPrivateDisplay::SetUp();
        if (IsSkipped()) return;
        show_ = root_ + "show/";
        QDir().mkpath(show_);
        env_.insert("TELVARIN_PAINT_LOG", root_ + "paint.log");
    }

    // The caption log's lines from `from` on.
    QStringList captionsFrom(int from) {
        return readAll(root_ + "captions.log").split('\n', Qt::SkipEmptyParts).mid(from);
    }
    int captionCount() { return static_cast<int>(captionsFrom(0).size()); }

    // Whether the captions of `names` (files of show_) come in this order
    // from line `from` of the caption log on, within `ms`; the index of the
    // line after the last one found goes to `next`.
    bool captionsInOrder(const QStringList& names, int from, int ms, int* next = nullptr) {
        return waitFor([&] {
            const QStringList lines = captionsFrom(from);
            int at = 0;
            for (const QString& name : names) {
                while (at < lines.size() && lines[at] != caption(show_ + name)) ++at;
                if (at == lines.size()) return false;
                ++at;
            }
            if (next) *next = from + at;
            return true;
        }, ms);
    }

    bool screenCentreIs(QColor colour) {
        return waitFor([&] { return near(screen().pixel(kScreen.width() / 2, kScreen.height() / 2), colour); },
                       kPictureWaitMs);
    }

    QString show_;
};

TEST_F(SlideshowE2e, F4ShowsThePicturesInOrderAKeyEndsItAndSoDoesTheLast) {
    const QList<QColor> colours = {QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 60, 220),
                                   QColor(230, 220, 40), QColor(200, 40, 200), QColor(40, 210, 210)};
    QStringList names;
    for (int i = 0; i < colours.size(); ++i) {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(colours[i]);
        names << QStringLiteral("%1.jpg").arg(i + 1);
        ASSERT_TRUE(picture.save(show_ + names.last(), "JPEG", 90));
    }
    // Three seconds a picture; the walk stays in this folder.
    writeSettings("[QWXSettings]\nASK_INSTALL=0\nSlideShowSegundos=3\nContinueNextFolder=0\n");
    startFirst({show_ + names[0]});
    const QString main = findWindow(caption(show_ + names[0]), kPictureWaitMs);
    ASSERT_FALSE(main.isEmpty());
    const int atStart = captionCount();
    ASSERT_TRUE(waitFor([&] { return readAll(root_ + "paint.log").startsWith("painted "); }, kPictureWaitMs))
        << "the first picture on screen";
    const QList<QRect> before = windows();

    press(main, "F4");
    QRect full;
    ASSERT_TRUE(windowWithSize(kScreen, &full)) << "the show covers the screen";
    EXPECT_EQ(full.topLeft(), QPoint(0, 0));
    ASSERT_TRUE(screenCentreIs(colours[0])) << "the first picture";
    int next = atStart;
    ASSERT_TRUE(captionsInOrder({names[1]}, atStart, kPictureWaitMs, &next)) << "the second picture";
    EXPECT_TRUE(screenCentreIs(colours[1]));
    ASSERT_TRUE(captionsInOrder({names[2]}, next, kPictureWaitMs, &next)) << "then the third";
    EXPECT_TRUE(screenCentreIs(colours[2]));

    // Up ends the show and does nothing else: the walk does not go back.
    const int pressedAt = captionCount();
    keys({"Up"});
    ASSERT_TRUE(waitFor([&] { return windows() == before; }, 15000)) << "the window back where it was";
    for (const QString& line : captionsFrom(pressedAt))
        for (int i = 0; i < 2; ++i) EXPECT_NE(line, caption(show_ + names[i])) << "Up went back";

    // Started again from where it stopped, it goes on to the last picture
    // and ends there by itself.
    const int again = captionCount();
    press(main, "F4");
    ASSERT_TRUE(windowWithSize(kScreen)) << "full screen again";
    ASSERT_TRUE(captionsInOrder({names[5]}, again, 3 * kPictureWaitMs)) << "on to the last picture";
    EXPECT_TRUE(screenCentreIs(colours[5]));
    EXPECT_TRUE(waitFor([&] { return windows() == before; }, kPictureWaitMs)) << "the show ended at the last";
    endFirst();
}

// A photo with DateTimeOriginal = `date`, its colour `colour`.
void datedPhoto(const QString& path, const char* date, QColor colour) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "JPEG", 90));
    using metadata::testing::Bytes;
    using metadata::testing::TiffBuilder;
    TiffBuilder t(false);
    const int exif = t.AddDirectory();
    t.Add(0, TiffBuilder::Pointer(0x8769, exif));
    Bytes text(date, date + 20);  // with its NUL
    t.Add(exif, TiffBuilder::Raw(0x9003, 2, static_cast<std::uint32_t>(text.size()), text));
    const Bytes app1 = metadata::testing::ExifApp1(t.Build());
    Bytes file = metadata::testing::ReadFile(QFile::encodeName(path).toStdString());
    file.insert(file.begin() + 2, app1.begin(), app1.end());  // right after SOI, as cameras write it
    metadata::testing::WriteFile(QFile::encodeName(path).toStdString(), file);
}

TEST_F(SlideshowE2e, TheDateOrderIsWalkedOldestFirst) {
    // Names against their dates: the walk must follow the dates.
    datedPhoto(show_ + "a.jpg", "2023:05:01 10:00:00", QColor(220, 40, 40));
    datedPhoto(show_ + "b.jpg", "2019:05:01 10:00:00", QColor(40, 200, 60));
    datedPhoto(show_ + "c.jpg", "2021:05:01 10:00:00", QColor(40, 60, 220));
    writeSettings("[QWXSettings]\nASK_INSTALL=0\nOrdenPorFecha=1\nContinueNextFolder=0\n");
    startFirst({show_ + "a.jpg"});
    ASSERT_TRUE(captionsInOrder({"a.jpg"}, 0, kPictureWaitMs));
    const QString main = findWindow(caption(show_ + "a.jpg"), kPictureWaitMs);
    ASSERT_FALSE(main.isEmpty());
    press(main, "Home");
    keys({"Down", "Down"});
    EXPECT_TRUE(captionsInOrder({"a.jpg", "b.jpg", "c.jpg", "a.jpg"}, 0, kPictureWaitMs))
        << captionsFrom(0).join("\n").toStdString();
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
