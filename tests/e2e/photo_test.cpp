// Photos as they were taken, on the real program and a real display (the
// suite's Xvfb, which publishes no colour profile: an sRGB display): a
// phone's portrait photo (stored landscape, EXIF Orientation 6) shows
// upright; a picture converted to Display P3 by ImageMagick, its profile
// embedded, shows within a small colour difference of its sRGB original,
// while the untagged original shows bit for bit. Skipped without a display,
// xdotool, ImageMagick's import or convert.

#include "e2e_support.h"

#include <QImage>
#include <QStandardPaths>

#include <cmath>

#include "colour/rgb_space.h"

namespace telvarin::e2e {
namespace {

// CIE L*a*b* (D65) of an sRGB colour, and the distance of two (CIE 1976).
std::array<double, 3> Lab(QRgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = linear(qRed(c)), g = linear(qGreen(c)), b = linear(qBlue(c));
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(QRgb a, QRgb b) {
    const auto p = Lab(a), q = Lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Six flat patches in two rows: skin, sky, foliage, a warm yellow, a grey,
// a saturated red that Display P3 holds well inside its gamut.
const QRgb kPatches[6] = {qRgb(180, 120, 90), qRgb(100, 150, 200), qRgb(90, 140, 70),
                          qRgb(210, 180, 60), qRgb(128, 128, 128), qRgb(200, 40, 50)};

QImage Patches() {
    QImage img(420, 280, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, kPatches[(y / 140) * 3 + x / 140]);
    return img;
}

QPoint PatchCentre(int i) {
    return {(i % 3) * 140 + 70, (i / 3) * 140 + 70};
}

class Photos : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        if (IsSkipped()) return;
        import_ = QStandardPaths::findExecutable("import");
        convert_ = QStandardPaths::findExecutable("convert");
        if (import_.isEmpty() || convert_.isEmpty()) GTEST_SKIP() << "ImageMagick not installed";
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
        QDir().mkpath(root_ + "fotos3");
    }

    // The picture area as on screen, from its corner: the area's frame puts
    // it a pixel or two into the window.
    QImage grab(const QString& window, const QSize& area) {
        const QString shot = root_ + "shot.png";
        run(import_, {"-window", window, shot});
        const QImage whole = QImage(shot).convertToFormat(QImage::Format_RGB32);
        const QRgb frame = whole.pixel(0, 0);
        int at = 0;
        while (at < 4 && whole.pixel(at, at) == frame) ++at;
        return whole.copy(QRect(QPoint(at, at), area));
    }

    QImage settledGrab(const QString& window, const QSize& area) {
        return e2e::settledGrab([&] { return grab(window, area); });
    }

    bool statusNow(const QString& text) { return lastLineBecomes(root_ + "status.log", text, 15000); }

    // The status line's size text of files below a megabyte.
    QString sizeText(const QString& path) {
        const qint64 size = QFileInfo(path).size();
        return size > 1024 ? QStringLiteral("(Size=%1k)").arg(size / 1024) : QStringLiteral("(Size=)");
    }

    QString import_, convert_;
};

TEST_F(Photos, APortraitPhoneShotShowsUpright) {
    // Stored as the sensor reads it: 1200 x 900, left half red, right half
    // blue; its EXIF says "turn clockwise", so red belongs on top.
    const QString path = root_ + "fotos3/retrato.jpg";
    writeCameraJpeg(path, 1200, 900);

    startFirst({path});
    ASSERT_TRUE(statusNow("Imagen (900x1200) " + sizeText(path) + " Ajustada")) << readAll(root_ + "status.log").toStdString();
    const QString main = findWindow(caption(path));
    ASSERT_FALSE(main.isEmpty());
    // Waited for rather than taken once the screen stops changing: on a
    // loaded machine two grabs can match before the first paint.
    QImage shown;
    e2e::waitFor([&] {
        shown = grab(main, QSize(290, 390));
        return qRed(shown.pixel(140, 90)) > 150 && qBlue(shown.pixel(140, 300)) > 150;
    }, 5000);
    EXPECT_GT(qRed(shown.pixel(140, 90)), 150) << "red on top";
    EXPECT_GT(qBlue(shown.pixel(140, 300)), 150) << "blue below";
    endFirst();
}

TEST_F(Photos, ADisplayP3PhotoShowsTheColoursOfItsOriginal) {
    const QString original = root_ + "fotos3/a-original.png", p3 = root_ + "fotos3/b-p3.jpg";
    ASSERT_TRUE(Patches().save(original));
    // ImageMagick converts with the two profiles: the first is assigned to
    // the untagged original, the second converted to and embedded.
    for (const auto& [name, space] : {std::pair{"srgb.icc", colour::RgbSpace{}},
                                      std::pair{"p3.icc", colour::RgbSpace{colour::kDisplayP3Primaries, {}}}}) {
        const std::vector<uint8_t> profile = colour::ProfileOf(space);
        QFile icc(root_ + name);
        ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
        icc.write(reinterpret_cast<const char*>(profile.data()), qsizetype(profile.size()));
    }
    QProcess convert;
    convert.start(convert_, {original, "-profile", root_ + "srgb.icc", "-profile", root_ + "p3.icc", "-quality", "100",
                             "-sampling-factor", "1x1", p3});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    // Its stored numbers are far from the original's: shown unmanaged, the
    // colours would be off.
    const QImage raw(p3);
    ASSERT_FALSE(raw.isNull());
    EXPECT_GT(DeltaE(raw.pixel(PatchCentre(0)), kPatches[0]) + DeltaE(raw.pixel(PatchCentre(5)), kPatches[5]), 6.0);

    startFirst({original});
    ASSERT_TRUE(statusNow("Imagen (420x280) " + sizeText(original))) << readAll(root_ + "status.log").toStdString();
    const QString main = findWindow(caption(original));
    ASSERT_FALSE(main.isEmpty());
    const QImage untagged = settledGrab(main, QSize(420, 280));
    const QImage patches = Patches();
    ASSERT_EQ(untagged.size(), patches.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < patches.height(); ++y)
        for (int x = 0; x < patches.width(); ++x)
            if (untagged.pixel(x, y) != patches.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "untagged: bit for bit; first at " << first.x() << "," << first.y() << ": " << std::hex
                            << (differing ? untagged.pixel(first) : 0u);

    press(main, "Down");
    ASSERT_TRUE(statusNow("Imagen (420x280) " + sizeText(p3))) << readAll(root_ + "status.log").toStdString();
    const QString second = findWindow(caption(p3));
    ASSERT_FALSE(second.isEmpty());
    const QImage converted = settledGrab(second, QSize(420, 280));
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(DeltaE(converted.pixel(PatchCentre(i)), kPatches[i]), 2.5)
            << "patch " << i << ": " << std::hex << converted.pixel(PatchCentre(i)) << " for " << kPatches[i];
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
