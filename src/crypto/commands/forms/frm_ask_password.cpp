#include "crypto/commands/forms/frm_ask_password.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "crypto/commands/forms/password_box.h"
#include "crypto/commands/crypto_text.h"
#include "crypto/commands/password_commands.h"
#include "platform/desktop/dialog_buttons.h"

namespace telvarin::crypto {

TfrmAskPassword::TfrmAskPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskPassword"));
    setWindowTitle(tr("Password"));
    // No title-bar buttons, a fixed border, above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(tr(
        "Ingrese el Passsword para encriptar el archivo. El mismo puede estar compuesto de letras, números y "
        "símbolos. Cuanto más largo sea, más segura será la encriptación"), this);
    text->setWordWrap(true);
    v->addWidget(text);
    auto* boxes = new QGridLayout;
    lblPassword = new QLabel(tr("Password"), this);
    edtPassword = PasswordBox(this, "edtPassword");
    lblRepetir = new QLabel(tr("Confirmar"), this);
    edtRepetir = PasswordBox(this, "edtRepetir");
    boxes->addWidget(lblPassword, 0, 0);
    boxes->addWidget(edtPassword, 0, 1);
    boxes->addWidget(lblRepetir, 1, 0);
    boxes->addWidget(edtRepetir, 1, 1);
    boxes->setColumnStretch(1, 1);
    v->addLayout(boxes);
    chkOcultar = HideBox(this, "chkOcultar", edtPassword);
    // The second box is asked for only while the first is hidden.
    connect(chkOcultar, &QCheckBox::toggled, this, [this](bool hide) {
        lblRepetir->setVisible(hide);
        edtRepetir->setVisible(hide);
    });
    chkAvoidUncrypt = new QCheckBox(tr("No permitir Desencriptar"), this);
    chkAvoidUncrypt->setObjectName(QStringLiteral("chkAvoidUncrypt"));
    v->addWidget(chkOcultar);
    v->addWidget(chkAvoidUncrypt);
    const platform::DialogButtons buttons = platform::AddAcceptCancelRow(this, v);
    btnAceptar = buttons.accept;
    btnCancelar = buttons.cancel;
    setFixedWidth(380);

    connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    // "+" and "-" are dropped as they are typed, in either box.
    for (QLineEdit* edit : {edtPassword, edtRepetir}) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            QString kept;
            for (QChar c : text)
                if (!RefusedInEncryptPrompt(c)) kept += c;
            if (kept == text) return;
            const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - kept.size());
            edit->setText(kept);
            edit->setCursorPosition(std::max(0, cursor));
            QMessageBox::warning(this, windowTitle(), CryptoText(kNoPlusMinus), QMessageBox::Ok);
        });
    }
}

TfrmAskPassword::~TfrmAskPassword() {
    // The typed passwords do not stay in the widgets' memory.
    WipeBox(edtPassword);
    WipeBox(edtRepetir);
}

QString TfrmAskPassword::password() const {
    return edtPassword->text();
}

bool TfrmAskPassword::noDecrypt() const {
    return chkAvoidUncrypt->isChecked();
}

void TfrmAskPassword::btnAceptarClick() {
    const EntryCheck check = CheckPasswordEntry(
        edtPassword->text(), chkOcultar->isChecked() ? std::optional<QString>(edtRepetir->text()) : std::nullopt);
    if (check.box == EntryCheck::Box::Error) {
        QMessageBox::critical(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    }
    if (check.box == EntryCheck::Box::Information) {
        QMessageBox::information(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    }
    if (chkAvoidUncrypt->isChecked() &&
        QMessageBox::warning(this, windowTitle(), CryptoText(kNoDecryptConfirm),
                             QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    accept();
}

} // namespace telvarin::crypto
