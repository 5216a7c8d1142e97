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

} // namespace
