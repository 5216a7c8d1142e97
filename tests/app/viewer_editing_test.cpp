// The picture menu and the EXIF views through the controller: keys and
// commands on real files, the window recorded.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

#include "browser/listing.h"
#include "crypto/container.h"
#include "editing/edit_commands.h"
#include "editing/jpeg_edit.h"
#include "metadata/exif_reader.h"
#include "platform/native_path.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;
using browser::Command;

const QString kReadOnly = QString::fromUtf8(editing::kReadOnlyMessage);
const QString kEncrypted = QString::fromUtf8(editing::kEncryptedMessage);

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSize sizeOf(const QString& path) {
    return QImageReader(path).size();
}

std::string makeOf(const QString& path) {
    metadata::TimgData d;
    return d.LoadFromPath(platform::encodePath(path).toStdString()) && d.Exif ? d.Exif->Maker : std::string();
}

// Left half red, right half blue: a quarter turn shows where the halves went.
QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(200, 20, 20) : qRgb(20, 20, 200));
    return img;
}

class Editing : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        folder_ = root_ + "editar/";
        QDir().mkpath(folder_ + "sub");
    }

    // A JPEG of the pixels, with the EXIF block of a camera file when asked.
    void writeJpeg(const QString& name, const QImage& pixels, bool exif) {
        const QImage rgb = pixels.convertToFormat(QImage::Format_RGB888);
        std::vector<std::uint8_t> bytes = editing::EncodeJpeg(
            {rgb.constBits(), static_cast<std::size_t>(rgb.bytesPerLine()), static_cast<std::uint32_t>(rgb.width()),
             static_cast<std::uint32_t>(rgb.height())});
        if (exif) {
            metadata::TimgData camera;
            ASSERT_TRUE(camera.LoadFromPath(std::string(TELVARIN_TEST_DATA) +
                                            "/metadata/exif-exiftool-intel-gps-thumbnail-comment.jpg"));
            bytes = metadata::RewriteWithLeadingSegments(camera, bytes);
        }
        QFile f(folder_ + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    std::unique_ptr<Viewer> open(const QString& name) {
        start_.args = {folder_ + name};
        auto v = started();
        v->opener().settleWorker();
        return v;
    }

    QString folder_;
};

// Alt+W on a large JPEG shown from a reduced decode: the file is turned at
// full resolution, keeps its EXIF, leaves no backup, and is shown again.
TEST_F(Editing, AltWTurnsTheFileKeepingItsExif) {
    writeJpeg("foto.jpg", halves(1600, 1200), true);
    // The camera's tag (6) is ignored and carried over unchanged: the stored
    // pixels are what turns (viewer_photo_test.cpp has the setting on).
    writeSettings("[QWXSettings]\nOrientarSegunEXIF=0\n");
    auto v = open("foto.jpg");
    ASSERT_GT(v->opener().shown()->scale, 1) << "the fitted view is a reduced decode";
    EXPECT_TRUE(v->keyDown(Qt::Key_W, Qt::AltModifier));
    EXPECT_EQ(sizeOf(folder_ + "foto.jpg"), QSize(1200, 1600));
    EXPECT_EQ(makeOf(folder_ + "foto.jpg"), "NIKON CORPORATION");
    EXPECT_FALSE(QFile::exists(folder_ + "foto.jpg.backup"));
    const QImage saved(folder_ + "foto.jpg");
    EXPECT_EQ(QColor(saved.pixel(600, 100)).red() > 150, true) << "the left half went to the top";
    v->opener().settleWorker();  // shown again: decoded on the worker
    EXPECT_TRUE(window_.status.startsWith("Imagen (1200x1600)")) << window_.status.toStdString();
}

// With "Borrar enviando a la Papelera" on (the default) the picture a turn
// replaces goes to the trash as itself, restorable from the desktop; with it
// off, the old picture is gone as before. A bitmap is kept the same way.
TEST_F(Editing, TheReplacedPictureGoesToTheTrash) {
    for (const bool useTrash : {true, false}) {
        QDir(root_ + "data").removeRecursively();
        writeJpeg("foto.jpg", halves(64, 32), false);
        QImage(64, 32, QImage::Format_RGB888).save(folder_ + "plano.bmp");
        const QByteArray before = readAll(folder_ + "foto.jpg");
        const QByteArray beforeBmp = readAll(folder_ + "plano.bmp");
        auto v = open("foto.jpg");
        v->state().files.useTrash = useTrash;
        v->execute(Command::Rotate90Left);
        v->folderBrowser().OpenPath(folder_ + "plano.bmp");
        v->execute(Command::Rotate90Left);
        EXPECT_EQ(sizeOf(folder_ + "foto.jpg"), QSize(32, 64));
        EXPECT_FALSE(QFile::exists(folder_ + "foto.jpg.backup"));
        EXPECT_FALSE(QFile::exists(folder_ + "plano.bmp.backup"));
        EXPECT_EQ(readAll(root_ + "data/Trash/files/foto.jpg"), useTrash ? before : QByteArray()) << useTrash;
        EXPECT_EQ(readAll(root_ + "data/Trash/files/plano.bmp"), useTrash ? beforeBmp : QByteArray()) << useTrash;
        EXPECT_EQ(readAll(root_ + "data/Trash/info/foto.jpg.trashinfo").contains("/editar/foto.jpg\n"), useTrash);
    }
}

// A read-only JPEG: the turned picture is shown at its own size, unsaved,
// with the message; the next opening shows the file as it is.
TEST_F(Editing, ReadOnlyFileShowsTheChangeOnScreenOnly) {
    writeJpeg("foto.jpg", halves(64, 32), false);
    QFile::setPermissions(folder_ + "foto.jpg", QFile::ReadOwner | QFile::ReadGroup);
    const QByteArray before = readAll(folder_ + "foto.jpg");
    auto v = open("foto.jpg");
    v->execute(Command::Rotate90Left);
    EXPECT_EQ(window_.status, kReadOnly);
    EXPECT_EQ(window_.picture.size(), QSize(32, 64));
    EXPECT_EQ(window_.bounds.size(), QSize(32, 64));
    EXPECT_EQ(readAll(folder_ + "foto.jpg"), before);
    EXPECT_FALSE(QFile::exists(folder_ + "foto.jpg.backup"));
    v->execute(Command::Rotate90Left);  // a second turn starts from the unsaved one
    EXPECT_EQ(window_.picture.size(), QSize(64, 32));
    v->opener().OpenPicture();
    EXPECT_EQ(v->opener().shown()->natural, QSize(64, 32));
}

struct NothingCase {
    const char* name;
    const char* file;
    QString status;  // what the status line says afterwards ("" : as it was)
};

// Pictures that are not written: encrypted (said so), another format (silent).
TEST_F(Editing, FilesThatAreNeverWritten) {
    writeJpeg("a.jpg", halves(64, 32), false);
    ASSERT_TRUE(halves(64, 32).save(folder_ + "b.png"));
    writeJpeg("c.jpg", halves(64, 32), false);
    ASSERT_EQ(crypto::CryptFile(platform::encodePath(folder_ + "c.jpg").toStdString(),
                                crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false)
                  .outcome,
              crypto::CryptOutcome::Done);
    window_.decryptAnswers = {{crypto::DecryptPromptResult::Ok, "clave", false}};
    const NothingCase cases[] = {
        {"a PNG: nothing at all", "b.png", ""},
        {"an encrypted picture", "c.jpg_", kEncrypted},
    };
    for (const NothingCase& c : cases) {
        auto v = open(c.file);
        ASSERT_EQ(v->state().view.contentKind, ContentKind::Picture) << c.name;
        const QString statusBefore = window_.status;
        const QByteArray before = readAll(folder_ + c.file);
        v->execute(Command::Rotate90Right);
        v->execute(Command::FlipHorizontal);
        EXPECT_EQ(readAll(folder_ + c.file), before) << c.name;
        EXPECT_EQ(window_.status, c.status.isEmpty() ? statusBefore : c.status) << c.name;
        EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 3) << c.name;
    }
}

// Alt+S acts only on a picture larger than the size; the menu item follows.
TEST_F(Editing, AltSShrinksOnlyLargerPictures) {
    writeJpeg("grande.jpg", halves(1000, 700), true);
    writeJpeg("chica.jpg", halves(600, 400), false);
    auto v = open("chica.jpg");
    const QByteArray small = readAll(folder_ + "chica.jpg");
    EXPECT_FALSE(v->ShrinkApplies());
    EXPECT_TRUE(v->keyDown(Qt::Key_S, Qt::AltModifier)) << "consumed even when it does nothing";
    EXPECT_EQ(readAll(folder_ + "chica.jpg"), small);

    v->folderBrowser().OpenPath(folder_ + "grande.jpg");
    EXPECT_TRUE(v->ShrinkApplies());
    v->keyDown(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(sizeOf(folder_ + "grande.jpg"), QSize(640, 447));
    EXPECT_EQ(makeOf(folder_ + "grande.jpg"), "NIKON CORPORATION");
    EXPECT_FALSE(v->ShrinkApplies()) << "the saved picture is shown again";
}

// The folder shrink: every larger picture in turn, the rest passed over, the
// entry selected before opened again; a cancel stops between files.
TEST_F(Editing, FolderShrinkWalksTheListAndStopsWhenCancelled) {
    writeJpeg("1.jpg", halves(800, 600), false);
    writeJpeg("2.jpg", halves(300, 200), false);
    ASSERT_TRUE(halves(900, 900).save(folder_ + "3.png"));
    writeJpeg("4.jpg", halves(600, 800), false);
    writeJpeg("5.jpg", halves(700, 700), false);
    auto v = open("2.jpg");
    window_.cancelProgressAt = 5;  // sub/ is row 0: 1.jpg to 4.jpg are walked, 5.jpg is not
    v->execute(Command::ShrinkFolderToMySize);
    EXPECT_EQ(sizeOf(folder_ + "1.jpg"), QSize(640, 480));
    EXPECT_EQ(sizeOf(folder_ + "2.jpg"), QSize(300, 200));
    EXPECT_EQ(sizeOf(folder_ + "3.png"), QSize(900, 900)) << "not a format that is written";
    EXPECT_EQ(sizeOf(folder_ + "4.jpg"), QSize(480, 640));
    EXPECT_EQ(sizeOf(folder_ + "5.jpg"), QSize(700, 700)) << "cancelled before it";
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "2.jpg");
    EXPECT_TRUE(window_.calls.contains("progress: Achicar a 640 toda la carpeta"));
    EXPECT_TRUE(window_.calls.contains("list painting off"));
    EXPECT_EQ(window_.calls.filter("list painting").last(), "list painting on");
}

// The brightness preview: shown at once, never written for a JPEG file;
// saved with the next turn for a bitmap; Cancel puts the picture back.
TEST_F(Editing, BrightnessPreview) {
    writeJpeg("foto.jpg", halves(64, 32), false);
    QImage grey(6, 4, QImage::Format_RGB888);
    grey.fill(qRgb(100, 100, 100));
    ASSERT_TRUE(grey.save(folder_ + "gris.bmp"));

    auto v = open("foto.jpg");
    const QByteArray jpeg = readAll(folder_ + "foto.jpg");
    window_.brightnessSteps = {{10, false, true}, {-100, false, false}};
    v->execute(Command::AdjustBrightness);
    EXPECT_EQ(window_.picture.pixel(0, 0), qRgb(0, 0, 0)) << "the last step is on screen: linear -100 %";
    v->execute(Command::Rotate90Right);
    EXPECT_EQ(readAll(folder_ + "foto.jpg"), jpeg) << "a JPEG under a preview is not written";

    window_.brightnessAccepted = false;
    const QImage shown = window_.picture;
    v->execute(Command::AdjustBrightness);
    EXPECT_EQ(window_.picture, shown) << "Cancel puts back what was shown before the dialog";

    v->folderBrowser().OpenPath(folder_ + "gris.bmp");
    window_.brightnessAccepted = true;
    window_.brightnessSteps = {{50, false, true}};
    v->execute(Command::AdjustBrightness);
    v->execute(Command::Rotate90Right);
    const QImage saved(folder_ + "gris.bmp");
    EXPECT_EQ(saved.size(), QSize(4, 6));
    EXPECT_EQ(saved.pixel(0, 0), qRgb(160, 160, 160)) << "+50 % non-linear on grey 100, saved with the turn";
}

// The overlay: the picture's camera settings and its place in the list;
// nothing of the EXIF label without EXIF; both hidden when unchecked.
TEST_F(Editing, ExifOverlayAndWindow) {
    writeJpeg("a.jpg", halves(64, 32), true);
    writeJpeg("b.jpg", halves(64, 32), false);
    writeJpeg("c.jpg", halves(64, 32), true);
    ASSERT_EQ(crypto::CryptFile(platform::encodePath(folder_ + "c.jpg").toStdString(),
                                crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false)
                  .outcome,
              crypto::CryptOutcome::Done);
    auto v = open("a.jpg");
    const FakeWindow::Floating& exif = window_.floating[0];
    const FakeWindow::Floating& position = window_.floating[1];
    ASSERT_TRUE(exif.shown);
    EXPECT_TRUE(exif.caption.startsWith(" 1/60 sec F2.8  ISO 200 ")) << exif.caption.toStdString();
    EXPECT_TRUE(exif.caption.endsWith("\r\nNIKON CORPORATION COOLPIX P7000 ")) << exif.caption.toStdString();
    EXPECT_EQ(exif.at, QPoint(650 - exif.size.width() - 5, 416 - exif.size.height() - 21));
    EXPECT_TRUE(position.shown);
    EXPECT_EQ(position.caption, " 2/4 ") << "sub/ is the first entry";
    v->execute(Command::ShowExifWindow);
    ASSERT_EQ(window_.exifWindows.size(), 1);
    EXPECT_TRUE(window_.exifWindows[0].contains("\r\nMake = NIKON CORPORATION"));

    v->keyDown(Qt::Key_Down, Qt::NoModifier);  // b.jpg: no EXIF
    v->opener().settleWorker();
    EXPECT_FALSE(exif.shown);
    EXPECT_TRUE(position.shown);
    EXPECT_EQ(position.caption, " 3/4 ");
    v->keyDown(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(window_.errors.value(0), "No se pudo obtener la información EXIF");

    window_.decryptAnswers = {{crypto::DecryptPromptResult::Ok, "clave", false}};
    v->keyDown(Qt::Key_Down, Qt::NoModifier);  // c.jpg_: read from the bytes deciphered in memory
    v->opener().settleWorker();
    EXPECT_TRUE(exif.shown);
    EXPECT_TRUE(exif.caption.contains("NIKON CORPORATION"));

    v->keyDown(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(window_.checks[static_cast<int>(MenuCheck::EXIFinPicture)]);
    EXPECT_FALSE(exif.shown);
    EXPECT_FALSE(position.shown) << "unchecked, the counter goes too";
    v->keyDown(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(exif.shown);

    v->keyDown(Qt::Key_Home, Qt::NoModifier);  // sub/: a folder, nothing opened
    v->execute(Command::ShowExifWindow);
    EXPECT_EQ(window_.exifWindows.size(), 1) << "a folder selected: nothing happens";
    EXPECT_EQ(window_.errors.size(), 1);
}

} // namespace
