// The real program on a real display (the suite's Xvfb): a plain JPEG is
// shown fitted with its status line, and an encrypted copy of it shows the
// same pixels once the password is typed into the decryption prompt.
// Skipped without a display, xdotool or ImageMagick's import.

#include "e2e_support.h"

#include <QImage>
#include <QStandardPaths>

#include "crypto/container.h"
#include "crypto/password.h"

namespace telvarin::e2e {
namespace {

class Viewing : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        if (IsSkipped()) return;
        import_ = QStandardPaths::findExecutable("import");
        if (import_.isEmpty()) GTEST_SKIP() << "import not installed";
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
    }

    // The window's picture area as on screen.
    QImage grab(const QString& window) {
        const QString shot = root_ + "shot.png";
        run(import_, {"-window", window, shot});
        return QImage(shot).copy(0, 0, 600, 380);
    }

    // The picture area once painting has settled.
    QImage settledGrab(const QString& window) {
        return e2e::settledGrab([&] { return grab(window); });
    }

    bool statusNow(const QString& text) { return lastLineBecomes(root_ + "status.log", text, 10000); }

    QString import_;
};

TEST_F(Viewing, PlainAndEncryptedPictureShowTheSame) {
    QDir().mkpath(root_ + "fotos2");
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x) picture.setPixel(x, y, qRgb(x / 7, y / 5, (x + y) / 11));
    ASSERT_TRUE(picture.save(root_ + "fotos2/a.jpg", "JPEG", 90));
    ASSERT_TRUE(QFile::copy(root_ + "fotos2/a.jpg", root_ + "fotos2/b.jpg"));
    const auto r = crypto::CryptFile(QFile::encodeName(root_ + "fotos2/b.jpg").toStdString(),
                                     crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false);
    ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);

    startFirst({root_ + "fotos2/a.jpg"});
    const QString size = QStringLiteral("(Size=%1k)").arg(QFileInfo(root_ + "fotos2/a.jpg").size() / 1024);
    ASSERT_TRUE(statusNow("Imagen (1600x1200) " + size + " Ajustada")) << readAll(root_ + "status.log").toStdString();
    const QString main = findWindow(caption(root_ + "fotos2/a.jpg"));
    ASSERT_FALSE(main.isEmpty());
    const QImage plain = settledGrab(main);

    press(main, "Down");
    const QString prompt = findWindow("Desencriptar Archivo");
    ASSERT_FALSE(prompt.isEmpty()) << "the decryption prompt";
    ASSERT_TRUE(focus(prompt));
    type("clave");
    keys({"Return"});
    EXPECT_TRUE(statusNow("Imagen (1600x1200) " +
                          QStringLiteral("(Size=%1k)").arg(QFileInfo(root_ + "fotos2/b.jpg_").size() / 1024) +
                          " Ajustada"))
        << readAll(root_ + "status.log").toStdString();
    const QImage encrypted = settledGrab(main);
    ASSERT_EQ(plain.size(), encrypted.size());
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != encrypted.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "the encrypted copy shows the very same pixels";
    EXPECT_NE(plain.pixel(300, 200), qRgb(0, 0, 0));
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
