// Encrypted pictures and the password commands through the controller, with
// the prompts scripted: what the user answers and what the viewer then shows
// and remembers.

#include <gtest/gtest.h>

#include <QImage>

#include "browser/listing.h"
#include "crypto/container.h"
#include "platform/native_path.h"
#include "crypto/secure_wipe.h"
#include "secret_scan.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;
using crypto::DecryptPromptResult;

const char kClave[] = "clave";

crypto::DecryptPromptAnswer answer(DecryptPromptResult r, const char* password = "", bool forget = false) {
    crypto::DecryptPromptAnswer a;
    a.result = r;
    a.password = QString::fromLatin1(password);
    a.forgetOnLeave = forget;
    return a;
}

class Passwords : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        folder_ = root_ + "cripto/";
        QDir().mkpath(folder_ + "sub");
        for (const char* name : {"a.jpg", "b.jpg", "d.jpg", "e.jpg"}) {
            QImage img(320, 240, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            ASSERT_TRUE(img.save(folder_ + name, "JPEG"));
        }
        for (const char* name : {"b.jpg", "d.jpg"}) {
            const auto r = crypto::CryptFile(platform::encodePath(folder_ + name).toStdString(),
                                             crypto::Password::FromCp1252(kClave), crypto::Direction::Encrypt, false);
            ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
        }
        // a.jpg, b.jpg_, d.jpg_, e.jpg, sub/
        start_.args = {folder_ + "a.jpg"};
    }

    std::unique_ptr<Viewer> v_;
    QString folder_;
};

TEST_F(Passwords, PromptOutcomes) {
    v_ = started();
    auto& b = v_->folderBrowser();
    ASSERT_EQ(b.selectedCaption(), "a.jpg");

    // Right password: the picture shows; the marker says so.
    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, kClave)};
    b.OpenPath(folder_ + "b.jpg_");
    v_->opener().settleWorker();  // decoded on the worker
    EXPECT_TRUE(window_.status.startsWith("Imagen (320x240) ")) << window_.status.toStdString();
    EXPECT_FALSE(window_.picture.isNull());
    EXPECT_TRUE(window_.lock);
    EXPECT_EQ(window_.hint, "Archivo Encriptado\nPassword OK!");

    // Remembered: the next encrypted file opens without asking.
    const int prompts = window_.calls.count("decrypt prompt");
    b.OpenPath(folder_ + "d.jpg_");
    v_->opener().settleWorker();
    EXPECT_EQ(window_.calls.count("decrypt prompt"), prompts);
    EXPECT_FALSE(window_.picture.isNull());

    // F6 forgets; Down in the prompt walks on to the next entry instead.
    v_->keyDown(Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(window_.status, "Password olvidado");
    EXPECT_TRUE(v_->state().crypto.folderPassword.empty());
    window_.decryptAnswers = {answer(DecryptPromptResult::SkipNext)};
    b.OpenPath(folder_ + "a.jpg");
    b.OpenPath(folder_ + "b.jpg_");
    EXPECT_EQ(b.selectedCaption(), "d.jpg_") << "skipped to the next, which asks again (cancelled here)";
    EXPECT_TRUE(v_->state().crypto.passwordRefused);

    // Refused: encrypted pictures stay blank without asking.
    const int before = window_.calls.count("decrypt prompt");
    b.OpenPath(folder_ + "a.jpg");
    b.OpenPath(folder_ + "b.jpg_");
    EXPECT_EQ(window_.calls.count("decrypt prompt"), before);
    EXPECT_EQ(window_.status, "Imagen ");

    // "Ingresar Password..." asks again; a wrong one shows 0x0 and keeps it.
    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, "mala")};
    v_->execute(browser::Command::EnterPassword);
    b.OpenPath(folder_ + "a.jpg");
    b.OpenPath(folder_ + "b.jpg_");
    v_->opener().settleWorker();
    EXPECT_TRUE(window_.status.startsWith("Imagen (0x0) "));
    EXPECT_TRUE(window_.picture.isNull());
    EXPECT_EQ(window_.hint, "Archivo Encriptado\nPassword Incorrecto");
    EXPECT_FALSE(v_->state().crypto.folderPassword.empty()) << "a picture never forgets the password";
}

TEST_F(Passwords, ForgottenOnLeavingWhenAsked) {
    v_ = started();
    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, kClave, true)};
    v_->folderBrowser().OpenPath(folder_ + "b.jpg_");
    ASSERT_FALSE(v_->state().crypto.folderPassword.empty());
    v_->folderBrowser().RelistKeepingSelection();
    EXPECT_TRUE(v_->state().crypto.folderPassword.empty()) << "any listing, the same folder too";
}

// The decrypt command with a wrong password forgets it; with the right one
// the entry becomes the plain file.
TEST_F(Passwords, DecryptCommand) {
    v_ = started();
    auto& b = v_->folderBrowser();
    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, "mala")};
    b.OpenPath(folder_ + "b.jpg_");
    v_->keyDown(Qt::Key_F8, Qt::NoModifier);
    EXPECT_TRUE(v_->state().crypto.folderPassword.empty());
    EXPECT_EQ(window_.status, "Password olvidado");
    EXPECT_TRUE(QFile::exists(folder_ + "b.jpg_")) << "nothing changed on disk";

    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, kClave)};
    v_->keyDown(Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(b.selectedCaption(), "b.jpg");
    EXPECT_TRUE(QFile::exists(folder_ + "b.jpg"));
    EXPECT_FALSE(window_.lock);
}

// Encrypting the whole folder: folders and encrypted files are passed over,
// the selection comes back, and the lock on the selection is lifted.
TEST_F(Passwords, EncryptFolderSkipsAndKeepsTheSelection) {
    v_ = started();
    window_.encryptAnswer.accepted = true;
    window_.encryptAnswer.password = QString::fromLatin1(kClave);
    v_->execute(browser::Command::EncryptFolder);
    EXPECT_EQ(window_.calls.count("encrypt prompt"), 1) << "asked once, then remembered";
    for (const char* name : {"a.jpg_", "b.jpg_", "d.jpg_", "e.jpg_"})
        EXPECT_TRUE(QFile::exists(folder_ + name)) << name;
    EXPECT_TRUE(QDir(folder_ + "sub").exists());
    EXPECT_EQ(v_->folderBrowser().selectedCaption(), "a.jpg_");
    EXPECT_FALSE(v_->state().browser.selectionLocked);
    EXPECT_TRUE(window_.calls.contains("list painting on"));

    // Remembered: F7 on a plain file encrypts at once.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(folder_ + "f.jpg", "JPEG"));
    v_->folderBrowser().RelistKeepingSelection();
    v_->folderBrowser().OpenPath(folder_ + "f.jpg");
    v_->keyDown(Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(window_.calls.count("encrypt prompt"), 1);
    EXPECT_TRUE(QFile::exists(folder_ + "f.jpg_"));
}

TEST_F(Passwords, CaptureOfAnEncryptedPictureIsSpoiled) {
    v_ = started();
    v_->CaptureGuard();
    EXPECT_TRUE(window_.clipboard.isEmpty()) << "a plain picture may be captured";
    window_.decryptAnswers = {answer(DecryptPromptResult::Ok, kClave)};
    v_->folderBrowser().OpenPath(folder_ + "b.jpg_");
    v_->CaptureGuard();
    EXPECT_EQ(window_.clipboard, "No está bien capturar imagenes encriptadas!!");
}

// "Olvidar Password" leaves no copy of the password in memory: not the
// remembered one, not the prompt's answer, not the conversions on the way to
// the cipher, not the copy kept with the picture on screen.
TEST_F(Passwords, ForgettingLeavesNoCopyInMemory) {
    // "Zq7!secreto#LARGO-42", masked: the test itself holds no copy.
    const MaskedSecret secret({0x00, 0x2B, 0x6D, 0x7B, 0x29, 0x3F, 0x39, 0x28, 0x3F, 0x2E, 0x35, 0x79, 0x16, 0x1B,
                               0x08, 0x1D, 0x15, 0x77, 0x6E, 0x68});
    {
        QString typed = secret.typed();
        QByteArray bytes = typed.toLatin1();
        const auto r = crypto::CryptFile(platform::encodePath(folder_ + "e.jpg").toStdString(),
                                         crypto::Password::FromCp1252(std::string_view(bytes.constData(), 20)),
                                         crypto::Direction::Encrypt, false);
        ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
        crypto::SecureWipe(typed.data(), static_cast<std::size_t>(typed.size()) * sizeof(QChar));
        crypto::SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    ASSERT_EQ(secret.leftovers(), 0) << "the test's own set-up left a copy";

    v_ = started();
    crypto::DecryptPromptAnswer typed;
    typed.result = DecryptPromptResult::Ok;
    typed.password = secret.typed();
    window_.decryptAnswers = {typed};
    typed = {};
    v_->folderBrowser().OpenPath(folder_ + "e.jpg_");
    v_->opener().settleWorker();
    ASSERT_FALSE(window_.picture.isNull()) << "the password opened the picture";
    ASSERT_FALSE(v_->state().crypto.folderPassword.empty());

    v_->keyDown(Qt::Key_F6, Qt::NoModifier);
    ASSERT_EQ(window_.status, "Password olvidado");
    EXPECT_EQ(secret.leftovers(), 0);
}

} // namespace
