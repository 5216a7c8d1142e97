// The real program on a real display (the suite's Xvfb): Alt+W turns a JPEG
// on disk keeping its EXIF and leaving no backup, Alt+S shrinks a large one
// to the configured size, Alt+E opens the picture information window.
// Skipped without a display or xdotool.

#include "e2e_support.h"

#include <QImage>
#include <QImageReader>

namespace telvarin::e2e {
namespace {

class Editing : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
    }

    bool statusStarts(const QString& text) {
        return waitFor(
            [&] {
                const QStringList lines = readAll(root_ + "status.log").split('\n', Qt::SkipEmptyParts);
                return !lines.isEmpty() && lines.last().startsWith(text);
            },
            15000);
    }

    std::string statusLog() { return readAll(root_ + "status.log").toStdString(); }
};

TEST_F(Editing, AltWAltSAndAltE) {
    writeCameraJpeg(root_ + "editar/a.jpg", 1600, 1200);
    writeCameraJpeg(root_ + "editar/b.jpg", 2000, 1500);
    // The camera's tag (6) is ignored: the stored pixels turn and the tag is
    // carried (photo_test.cpp shows a tagged photo upright).
    writeSettings("[QWXSettings]\nShrinkToMySize=800\nOrientarSegunEXIF=0\n");
    startFirst({root_ + "editar/a.jpg"});
    ASSERT_TRUE(statusStarts("Imagen (1600x1200)")) << statusLog();
    const QString main = findWindow(caption(root_ + "editar/a.jpg"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(focus(main));

    xdotool({"key", "alt+w"});
    ASSERT_TRUE(statusStarts("Imagen (1200x1600)")) << statusLog();
    EXPECT_EQ(QImageReader(root_ + "editar/a.jpg").size(), QSize(1200, 1600));
    EXPECT_TRUE(exifSegment(root_ + "editar/a.jpg").contains("NIKON CORPORATION")) << "the EXIF is kept";
    EXPECT_FALSE(QFile::exists(root_ + "editar/a.jpg.backup"));
    const QImage turned(root_ + "editar/a.jpg");
    EXPECT_GT(qRed(turned.pixel(600, 100)), 150) << "clockwise: the left half is on top";

    xdotool({"key", "Down"});
    ASSERT_TRUE(statusStarts("Imagen (2000x1500)")) << statusLog();
    xdotool({"key", "alt+s"});
    ASSERT_TRUE(statusStarts("Imagen (800x600)")) << statusLog();
    EXPECT_EQ(QImageReader(root_ + "editar/b.jpg").size(), QSize(800, 600));
    EXPECT_TRUE(exifSegment(root_ + "editar/b.jpg").contains("NIKON CORPORATION"));

    xdotool({"key", "alt+e"});
    const QString info = findWindow("Información Exif de la imagen");
    EXPECT_FALSE(info.isEmpty()) << "the information window";
    if (!info.isEmpty()) {
        press(info, "Escape");
        EXPECT_TRUE(waitFor([&] { return xdotool({"search", "--name", "Información Exif de la imagen"}).isEmpty(); },
                            10000))
            << "Escape closes it";
    }
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
