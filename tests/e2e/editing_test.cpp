// The real program on a real display (the suite's Xvfb): Alt+W turns a JPEG
// on disk keeping its EXIF and leaving no backup, Alt+S shrinks a large one
// to the configured size, Alt+E opens the picture information window.
// Skipped without a display or xdotool.

#include "e2e_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace telvarin::e2e {
namespace {

// The first APP1 segment (marker included) of a JPEG file.
QByteArray exifSegment(const QString& jpeg) {
    QFile f(jpeg);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    for (qsizetype at = 2; at + 4 <= b.size();) {
        if (static_cast<uchar>(b[at]) != 0xFF) return {};
        const int length = static_cast<uchar>(b[at + 2]) << 8 | static_cast<uchar>(b[at + 3]);
        if (static_cast<uchar>(b[at + 1]) == 0xE1) return b.mid(at, 2 + length);
        at += 2 + length;
    }
    return {};
}

class Editing : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
    }

    // A JPEG of a picture with a red left half, carrying a camera's EXIF.
    void writeCameraJpeg(const QString& path, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buffer, "JPEG", 90));
        const QByteArray exif =
            exifSegment(QStringLiteral(TELVARIN_TEST_DATA) + "/metadata/exif-exiftool-intel-gps-thumbnail-comment.jpg");
        ASSERT_FALSE(exif.isEmpty());
        bytes.insert(2, exif);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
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
    writeSettings("[QWXSettings]\nShrinkToMySize=800\n");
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
