// Photos as they were taken, through the controller on real files: a phone's
// portrait photo (EXIF Orientation 6) opens upright, its shown size in the
// status line and the fit; "Orientar según EXIF" and "Gestión de color" take
// effect at once when the settings dialog changes them; a Display P3 photo
// reaches the picture area converted, opened, decoded ahead or deciphered in
// memory alike; Alt+W of the portrait photo turns what is shown.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "app/early_decode.h"
#include "browser/listing.h"
#include "colour/display_colour_stage.h"
#include "colour/rgb_space.h"
#include "crypto/container.h"
#include "editing/jpeg_edit.h"
#include "formats/limits.h"
#include "metadata/exif_reader.h"
#include "platform/native_path.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;

using Bytes = std::vector<std::uint8_t>;

// Left half red, right half blue.
QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(200, 20, 20) : qRgb(20, 20, 200));
    return img;
}

Bytes encode(const QImage& pixels) {
    const QImage rgb = pixels.convertToFormat(QImage::Format_RGB888);
    return editing::EncodeJpeg({rgb.constBits(), static_cast<std::size_t>(rgb.bytesPerLine()),
                                static_cast<std::uint32_t>(rgb.width()), static_cast<std::uint32_t>(rgb.height())});
}

// The JPEG with an APP2 segment holding a whole ICC profile after its SOI.
Bytes withProfile(const Bytes& jpeg, const Bytes& profile) {
    Bytes app2 = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    app2.insert(app2.end(), profile.begin(), profile.end());
    const std::size_t length = app2.size() + 2;
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), app2.begin(), app2.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

void writeFile(const QString& path, const Bytes& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

int orientationOf(const QString& path) {
    metadata::TimgData d;
    if (!d.LoadFromPath(platform::encodePath(path).toStdString()) || !d.Exif) return -1;
    return static_cast<int>(d.Exif->TagInteger("Orientation"));
}

QRgb centre(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

bool near(QRgb a, QRgb b, int within) {
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
           std::abs(qBlue(a) - qBlue(b)) <= within;
}

class Photos : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        folder_ = root_ + "fotos-telefono/";
        QDir().mkpath(folder_);
    }

    // A photo as a phone stores it: landscape pixels with a camera's EXIF
    // block, whose Orientation is 6 (to be turned clockwise).
    void writePortraitPhoto(const QString& name, int w, int h) {
        metadata::TimgData camera;
        ASSERT_TRUE(camera.LoadFromPath(std::string(TELVARIN_TEST_DATA) +
                                        "/metadata/exif-exiftool-intel-gps-thumbnail-comment.jpg"));
        ASSERT_EQ(camera.Exif->TagInteger("Orientation"), 6);
        writeFile(folder_ + name, metadata::RewriteWithLeadingSegments(camera, encode(halves(w, h))));
    }

    // A flat colour stored in Display P3, its profile embedded.
    void writeP3Photo(const QString& name) {
        QImage img(320, 240, QImage::Format_RGB888);
        img.fill(kStored);
        writeFile(folder_ + name,
                  withProfile(encode(img), colour::ProfileOf({colour::kDisplayP3Primaries, {}})));
    }

    std::unique_ptr<Viewer> open(const QString& name) {
        start_.args = {folder_ + name};
        auto v = started();
        v->opener().settleWorker();
        return v;
    }

    // The settings dialog closed with "&Aceptar" after `change`.
    void changeSettings(Viewer& v, const std::function<void(ConfigValues&)>& change) {
        ConfigValues values = ConfigValuesFrom(v.state());
        change(values);
        window_.configAnswer = values;
        v.OpenSettingsDialog(0);
        v.opener().settleWorker();
    }

    // What the display's colour step makes of the stored colour (the
    // arithmetic itself is checked in colour_tests).
    static QRgb converted() {
        formats::AllocationBudget budget(formats::DefaultLimits(), "test");
        formats::Bitmap b;
        b.Allocate(1, 1, formats::PixelFormat::Rgb24, budget);
        b.row(0)[0] = std::uint8_t(qRed(kStored)), b.row(0)[1] = std::uint8_t(qGreen(kStored)),
        b.row(0)[2] = std::uint8_t(qBlue(kStored));
        formats::ColourDescription p3;
        p3.icc = colour::ProfileOf({colour::kDisplayP3Primaries, {}});
        colour::DisplayColourStage().Convert(b, p3);
        return qRgb(b.row(0)[0], b.row(0)[1], b.row(0)[2]);
    }

    static constexpr QRgb kStored = 0xFFB4785A;  // 180, 120, 90: a skin tone
    QString folder_;
};

TEST_F(Photos, APortraitPhotoOpensUprightAndTheSettingShowsItAsStored) {
    writePortraitPhoto("retrato.jpg", 1600, 1200);
    auto v = open("retrato.jpg");
    EXPECT_TRUE(window_.status.startsWith("Imagen (1200x1600) ")) << window_.status.toStdString();
    EXPECT_TRUE(window_.status.endsWith(" Ajustada"));
    // 1200 x 1600 fitted into 650 x 398: 398 high, 298.5 wide to the even 298.
    EXPECT_EQ(window_.bounds.size(), QSize(298, 398));
    ASSERT_GT(window_.picture.height(), window_.picture.width()) << "the decode itself is upright";
    EXPECT_GT(qRed(window_.picture.pixel(window_.picture.width() / 2, window_.picture.height() / 4)), 150)
        << "the stored left half is on top";

    changeSettings(*v, [](ConfigValues& c) { c.orientByExif = false; });
    EXPECT_EQ(setting("OrientarSegunEXIF"), "0");
    EXPECT_TRUE(window_.status.startsWith("Imagen (1600x1200) ")) << window_.status.toStdString();
    EXPECT_EQ(window_.bounds.size(), QSize(531, 398));
    EXPECT_GT(window_.picture.width(), window_.picture.height());
}

// The start file is decoded before the window exists, for the look the
// settings file asks for; the window then asks for that same look (its
// colour step is the early one), so that its opening takes that decode.
TEST_F(Photos, TheStartFilesEarlyDecodeHasTheLookTheSettingsAskFor) {
    writePortraitPhoto("retrato.jpg", 1600, 1200);
    struct Case {
        const char* condition;
        QByteArray settings;
        bool upright;
        bool colour;
    };
    const Case cases[] = {
        {"nothing stored", "", true, true},
        {"orientation off", "[QWXSettings]\nOrientarSegunEXIF=0\n", false, true},
        {"colour management off", "[QWXSettings]\nGestionDeColor=0\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        writeSettings(c.settings);
        start_.args = {folder_ + "retrato.jpg"};
        start_.early = StartEarlyDecode(start_.args, root_, start_.settingsPath, {});
        ASSERT_NE(start_.early.ticket, 0u);
        EXPECT_EQ(start_.early.look.applyOrientation, c.upright);
        EXPECT_EQ(start_.early.look.colour != nullptr, c.colour);
        auto v = started();
        EXPECT_TRUE(v->opener().look() == start_.early.look) << "the window asks for the early decode's look";
        EXPECT_TRUE(window_.status.startsWith(c.upright ? "Imagen (1200x1600) " : "Imagen (1600x1200) "))
            << window_.status.toStdString();
        start_.early = {};
    }
}

TEST_F(Photos, AltWTurnsThePhotoAsShown) {
    writePortraitPhoto("retrato.jpg", 1600, 1200);
    auto v = open("retrato.jpg");
    ASSERT_TRUE(window_.status.startsWith("Imagen (1200x1600) "));
    EXPECT_TRUE(v->keyDown(Qt::Key_W, Qt::AltModifier));
    v->opener().settleWorker();  // the saved photo is opened again on the worker
    // Upright red on top, turned clockwise: red on the right, landscape.
    EXPECT_EQ(QImageReader(folder_ + "retrato.jpg").size(), QSize(1600, 1200));
    EXPECT_EQ(orientationOf(folder_ + "retrato.jpg"), 1);
    const QImage saved(folder_ + "retrato.jpg");
    EXPECT_GT(qRed(saved.pixel(1200, 600)), 150);
    EXPECT_LT(qRed(saved.pixel(400, 600)), 100);
    EXPECT_TRUE(window_.status.startsWith("Imagen (1600x1200) ")) << window_.status.toStdString();
}

TEST_F(Photos, ADisplayP3PhotoIsConvertedOpenedAheadOrDeciphered) {
    writeP3Photo("a.jpg");
    writeP3Photo("b.jpg");
    writeP3Photo("c.jpg");
    ASSERT_EQ(crypto::CryptFile(platform::encodePath(folder_ + "c.jpg").toStdString(),
                                crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false)
                  .outcome,
              crypto::CryptOutcome::Done);
    const QRgb want = converted();
    ASSERT_FALSE(near(want, kStored, 4)) << "the conversion is visible";

    auto v = open("a.jpg");
    EXPECT_TRUE(near(centre(window_.picture), want, 3)) << std::hex << centre(window_.picture);
    // b.jpg was decoded ahead while a.jpg was shown.
    v->keyDown(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "b.jpg");
    EXPECT_TRUE(near(centre(window_.picture), want, 3)) << std::hex << centre(window_.picture);
    crypto::DecryptPromptAnswer ok;
    ok.result = crypto::DecryptPromptResult::Ok;
    ok.password = "clave";
    window_.decryptAnswers = {ok};
    v->keyDown(Qt::Key_Down, Qt::NoModifier);
    v->opener().settleWorker();  // never read ahead: the password was asked for at this step
    EXPECT_EQ(v->folderBrowser().selectedCaption(), "c.jpg_");
    EXPECT_TRUE(near(centre(window_.picture), want, 3)) << std::hex << centre(window_.picture);

    changeSettings(*v, [](ConfigValues& c) { c.colourManagement = false; });
    EXPECT_EQ(setting("GestionDeColor"), "0");
    EXPECT_TRUE(near(centre(window_.picture), kStored, 3)) << "the stored colours, at once";
}

} // namespace
