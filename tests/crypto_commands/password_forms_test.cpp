// The prompts' password boxes: "*" for every character while "Ocultar" is
// ticked (as it is at start), the text as typed once it is unticked.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

#include "crypto/commands/forms/frm_ask_password.h"
#include "crypto/commands/forms/frm_ask_un_password.h"
#include "crypto/commands/forms/frm_cambiar_password.h"
#include "crypto/commands/password_commands.h"

namespace {

using namespace telvarin::crypto;

TEST(PasswordForms, OcultarShowsStarsUntilUnticked) {
    struct Case {
        const char* form;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* edit;
        const char* hide;
    } cases[] = {
        {"TfrmAskPassword", [] { return std::make_unique<TfrmAskPassword>(nullptr); }, "edtPassword", "chkOcultar"},
        {"TFrmAskUnPassword", [] { return std::make_unique<TFrmAskUnPassword>(nullptr); }, "edtPassword", "chkOcultar"},
        {"TfrmCambiarPassword, old", [] { return std::make_unique<TfrmCambiarPassword>("/tmp", QString(), nullptr); },
         "edtPassword", "chkOcultar"},
        {"TfrmCambiarPassword, new", [] { return std::make_unique<TfrmCambiarPassword>("/tmp", QString(), nullptr); },
         "edtNewPassword", "chkOcultarNuevo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const auto form = c.make();
        auto* edit = form->findChild<QLineEdit*>(c.edit);
        auto* hide = form->findChild<QCheckBox*>(c.hide);
        ASSERT_TRUE(edit && hide);
        EXPECT_TRUE(hide->isChecked());
        QTest::keyClicks(edit, "clave1");
        EXPECT_EQ(edit->displayText(), "******");
        hide->setChecked(false);
        EXPECT_EQ(edit->displayText(), "clave1");
        hide->setChecked(true);
        EXPECT_EQ(edit->displayText(), "******");
    }
}

// What the OK button of a prompt says, in the order the checks run. The weak
// key holds for both prompts: no container was ever written with one.
TEST(PasswordEntry, RefusalsInOrder) {
    using Box = EntryCheck::Box;
    const QString mismatch = QString::fromUtf8(kPasswordMismatch);
    const QString weak = QStringLiteral("Password inseguro! Elija otro Password");
    struct Case {
        const char* condition;
        QString typed;
        std::optional<QString> repeated;
        Box box;
        QString message;
    } cases[] = {
        {"accepted, no second box", "clave1", std::nullopt, Box::None, ""},
        {"accepted, both boxes alike", "clave1", QString("clave1"), Box::None, ""},
        {"a typo in the second box", "clave1", QString("clave2"), Box::Error, mismatch},
        {"second box left empty", "clave1", QString(), Box::Error, mismatch},
        {"weak key", "weak50582", std::nullopt, Box::Error, weak},
        {"weak key typed twice", "weak51473", QString("weak51473"), Box::Error, weak},
        {"a typo is told before a weak key", "weak50582", QString("weak5058"), Box::Error, mismatch},
        {"illegal before anything else", " clave", QString("otra"), Box::Error, "Password ilegal! Elija otro Password"},
        {"empty before a mismatch", "", QString("x"), Box::Information, "Debe ingresar el Password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const EntryCheck check = CheckPasswordEntry(c.typed, c.repeated);
        EXPECT_EQ(check.box, c.box);
        EXPECT_EQ(check.message, c.message);
    }
}

// The encryption prompt asks for the password a second time while "Ocultar"
// hides it, and only then.
TEST(PasswordForms, SecondBoxWhileHidden) {
    TfrmAskPassword form(nullptr);
    auto* repeat = form.findChild<QLineEdit*>("edtRepetir");
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(repeat->isHidden());
    form.chkOcultar->setChecked(false);
    EXPECT_TRUE(repeat->isHidden());
    form.chkOcultar->setChecked(true);
    EXPECT_FALSE(repeat->isHidden());
    TFrmAskUnPassword decrypt(nullptr);
    EXPECT_EQ(decrypt.findChild<QLineEdit*>("edtRepetir"), nullptr) << "decrypting, a typo locks nothing";
}

} // namespace
