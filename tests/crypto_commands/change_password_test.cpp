// "Cambiar Password...": the dialog's checks in their order, and the command's
// counts, messages and the password it forgets.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "crypto/commands/change_password.h"
#include "fixtures.h"
#include "state/browser_state.h"
#include "state/crypto_state.h"

namespace {

using namespace telvarin;
using namespace telvarin::crypto;
using namespace telvarin::crypto::test;
using Box = ChangePasswordCheck::Box;

TEST(ChangePasswordDialog, ChecksInOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    struct Case {
        const char* name;
        QString folder, password, newPassword;
        Box box;
        const char* message;
    } cases[] = {
        {"everything right asks first", folder, "vieja", "nueva", Box::Confirm,
         "Se va a cambiar el Password.\r\n¿Está seguro?"},
        {"old password with a blank", folder, " vieja", "nueva", Box::Error, "Password ilegal! Elija otro Password"},
        {"new password with a blank", folder, "vieja", "nueva ", Box::Error,
         "Nuevo Password ilegal! Elija otro Nuevo Password"},
        {"both illegal: the old one first", folder, "vieja\t", " nueva", Box::Error,
         "Password ilegal! Elija otro Password"},
        {"missing folder", folder + "/nada", "vieja", "nueva", Box::Error, "La Carpeta Especificada No Existe!"},
        {"an illegal password before a missing folder", folder + "/nada", "vieja ", "nueva", Box::Error,
         "Password ilegal! Elija otro Password"},
        {"empty old password", folder, "", "nueva", Box::Information, "Debe ingresar el Password."},
        {"empty new password encrypts nothing", folder, "vieja", "", Box::Error,
         "Nuevo Password ilegal! Elija otro Nuevo Password"},
        {"+ and - are allowed here", folder, "a+b", "c-d", Box::Confirm,
         "Se va a cambiar el Password.\r\n¿Está seguro?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangePasswordEntry e{c.folder, c.password, c.newPassword, false};
        const ChangePasswordCheck check = CheckChangePassword(e);
        EXPECT_EQ(check.box, c.box);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    }
    ChangePasswordEntry typed{folder, "vieja", "nueva", false};
    CheckChangePassword(typed);
    EXPECT_EQ(typed.folder, folder + "/") << "the folder gets its final separator";
}

class FakePorts final : public ChangePasswordPorts {
public:
    std::optional<ChangePasswordEntry> askChangePassword(const QString& folder, const QString& password) override {
        // Copies of their own: the command wipes the texts it gives and gets
        // back once it has used them, as a dialog's would be.
        presets << folder << QString(password.constData(), password.size());
        if (!answer) return std::nullopt;
        ChangePasswordEntry e = *answer;
        e.password = QString(e.password.constData(), e.password.size());
        e.newPassword = QString(e.newPassword.constData(), e.newPassword.size());
        return e;
    }
    void beginProgress(const QString&, int) override { calls << "progress"; }
    bool stepProgress(int done) override { return done < cancelAfter; }
    void endProgress() override { calls << "progress end"; }
    void showInformation(const QString& text) override { informations << text; }
    void showFileError(const QString& text) override { errors << text; }
    void forgetPassword() override { ++forgotten; }

    std::optional<ChangePasswordEntry> answer;
    int cancelAfter = 1 << 30;
    QStringList presets, calls, informations, errors;
    int forgotten = 0;
};

class ChangePassword : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + "/fotos/";
        QDir().mkpath(root_ + "sub1/deep");
        QDir().mkpath(root_ + "sub2");
        encryptedFile(root_, "a.jpg", Pattern(3000, 1), "vieja");
        encryptedFile(root_, "b.jpg", Pattern(4000, 2), "vieja");
        encryptedFile(root_, "c.jpg", Pattern(5000, 3), "otra");
        encryptedFile(root_ + "sub1", "d.jpg", Pattern(100, 4), "vieja");
        browser_.currentFolder = root_;
        crypto_.folderPassword = Password::FromCp1252("vieja");
    }

    bool opensWith(const QString& path, const char* password) {
        return OpenContainer(platform::encodePath(path).toStdString(), Password::FromCp1252(password)).checksumMatched;
    }

    QTemporaryDir dir_;
    QString root_;
    BrowserState browser_;
    CryptoState crypto_;
    FakePorts ports_;
};

TEST_F(ChangePassword, CountsAndForgetsOnAFileOfAnotherPassword) {
    ports_.answer = ChangePasswordEntry{root_, "vieja", "nueva", false};
    ChangePasswordCommand(crypto_, browser_, ports_).mnuCambiarPasswordClick();
    EXPECT_EQ(ports_.presets, (QStringList{root_, "vieja"})) << "preset with the folder and the remembered password";
    EXPECT_EQ(ports_.informations,
              QStringList{"Archivos Reencriptados OK: 2\r\nErrores: 1\r\nCarpetas Afectadas: 1"});
    EXPECT_EQ(ports_.forgotten, 1) << "c.jpg_ does not open with the old password";
    EXPECT_TRUE(opensWith(root_ + "a.jpg_", "nueva"));
    EXPECT_FALSE(opensWith(root_ + "a.jpg_", "vieja"));
    EXPECT_TRUE(opensWith(root_ + "c.jpg_", "otra")) << "a failure keeps its file as it was";
    EXPECT_TRUE(opensWith(root_ + "sub1/d.jpg_", "vieja")) << "sub-folders only when asked";
}

TEST_F(ChangePassword, RecursiveWalkCountsEveryFolder) {
    ports_.answer = ChangePasswordEntry{root_, "vieja", "nueva", true};
    ChangePasswordCommand(crypto_, browser_, ports_).mnuCambiarPasswordClick();
    EXPECT_EQ(ports_.informations,
              QStringList{"Archivos Reencriptados OK: 3\r\nErrores: 1\r\nCarpetas Afectadas: 4"});
    EXPECT_TRUE(opensWith(root_ + "sub1/d.jpg_", "nueva"));
}

TEST_F(ChangePassword, CancelStopsBetweenFilesAndReportsWhatWasDone) {
    ports_.answer = ChangePasswordEntry{root_, "vieja", "nueva", false};
    ports_.cancelAfter = 1;
    ChangePasswordCommand(crypto_, browser_, ports_).mnuCambiarPasswordClick();
    ASSERT_EQ(ports_.informations.size(), 1);
    EXPECT_TRUE(ports_.informations[0].startsWith("Archivos Reencriptados OK: ")) << ports_.informations[0].toStdString();
    int done = 0;
    for (const char* f : {"a.jpg_", "b.jpg_"}) done += opensWith(root_ + f, "nueva");
    EXPECT_EQ(done, 1) << "one file, then the cancel";
    EXPECT_EQ(ports_.calls.last(), "progress end");
}

// The folder went between the dialog's check and the walk.
TEST_F(ChangePassword, UnreadableFolderShowsItsErrorNotTheCounts) {
    ports_.answer = ChangePasswordEntry{root_ + "ido/", "vieja", "nueva", false};
    ChangePasswordCommand(crypto_, browser_, ports_).mnuCambiarPasswordClick();
    EXPECT_EQ(ports_.errors.size(), 1);
    EXPECT_TRUE(ports_.informations.isEmpty());
    EXPECT_EQ(ports_.calls.last(), "progress end");
}

TEST_F(ChangePassword, CancelledDialogDoesNothing) {
    ChangePasswordCommand(crypto_, browser_, ports_).mnuCambiarPasswordClick();
    EXPECT_TRUE(ports_.informations.isEmpty());
    EXPECT_TRUE(opensWith(root_ + "a.jpg_", "vieja"));
    EXPECT_EQ(crypto_.folderPassword, Password::FromCp1252("vieja")) << "the remembered password is not changed";
}

} // namespace
