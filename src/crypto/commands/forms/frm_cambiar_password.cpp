#include "crypto/commands/forms/frm_cambiar_password.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "crypto/commands/forms/password_box.h"
#include "platform/native_path.h"
#include "platform/desktop/dialog_buttons.h"

namespace telvarin::crypto {
TfrmCambiarPassword::TfrmCambiarPassword(const QString& folder, const QString& password, QWidget* parent)
    : QDialog(parent), presetFolder_(folder) {
    setObjectName(QStringLiteral("frmCambiarPassword"));
    setWindowTitle(tr("Cambiar Password"));
    setSizeGripEnabled(true);  // resizable
    auto* v = new QVBoxLayout(this);
    auto* explanation = new QLabel(tr("A todos los archivos de esta carpeta que estén encriptados con el "
                                      "siguiente password, reencriptarlos con el Password Nuevo:"),
                                   this);
    explanation->setWordWrap(true);
    v->addWidget(explanation);

    auto* grid = new QGridLayout;
    edtCarpeta = new QLineEdit(platform::displayText(folder), this);
    edtCarpeta->setObjectName(QStringLiteral("edtCarpeta"));
    edtPassword = PasswordBox(this, "edtPassword", password);
    edtNewPassword = PasswordBox(this, "edtNewPassword", QString());
    chkOcultar = HideBox(this, "chkOcultar", edtPassword);
    chkOcultarNuevo = HideBox(this, "chkOcultarNuevo", edtNewPassword);
    grid->addWidget(new QLabel(tr("Carpeta"), this), 0, 0);
    grid->addWidget(edtCarpeta, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Password"), this), 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(chkOcultar, 1, 2);
    grid->addWidget(new QLabel(tr("El Nuevo"), this), 2, 0);
    grid->addWidget(edtNewPassword, 2, 1);
    grid->addWidget(chkOcultarNuevo, 2, 2);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    chkRecursive = new QCheckBox(tr("Incluir SubCarpetas Recursivamente"), this);
    chkRecursive->setObjectName(QStringLiteral("chkRecursive"));
    v->addWidget(chkRecursive);

    const platform::DialogButtons buttons = platform::AddAcceptCancelRow(this, v);
    btnAceptar = buttons.accept;
    btnCancelar = buttons.cancel;
    resize(420, sizeHint().height());

    connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    // Centred on the desktop, not on the main window.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

TfrmCambiarPassword::~TfrmCambiarPassword() {
    // The typed passwords do not stay in the widgets.
    WipeBox(edtPassword);
    WipeBox(edtNewPassword);
}

ChangePasswordEntry TfrmCambiarPassword::entry() const {
    ChangePasswordEntry e;
    // The preset shown untouched stands for the folder's own bytes, which a
    // name that is not UTF-8 could not be typed back as.
    const QString typed = edtCarpeta->text();
    e.folder = typed == platform::displayText(presetFolder_) ? presetFolder_ : typed;
    e.password = edtPassword->text();
    e.newPassword = edtNewPassword->text();
    e.recursive = chkRecursive->isChecked();
    return e;
}

std::optional<ChangePasswordEntry> TfrmCambiarPassword::ask() {
    if (exec() != QDialog::Accepted) return std::nullopt;
    return entry();
}

void TfrmCambiarPassword::btnAceptarClick() {
    ChangePasswordEntry e = entry();
    const ChangePasswordCheck check = CheckChangePassword(e);
    // With its final "/".
    if (e.folder.startsWith(presetFolder_) && e.folder.size() == presetFolder_.size() + 1) presetFolder_ = e.folder;
    edtCarpeta->setText(platform::displayText(e.folder));
    switch (check.box) {
    case ChangePasswordCheck::Box::Error:
        QMessageBox::critical(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    case ChangePasswordCheck::Box::Information:
        QMessageBox::information(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    case ChangePasswordCheck::Box::Confirm:
        if (QMessageBox::warning(this, windowTitle(), check.message, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok)
            accept();
        return;
    }
}

} // namespace telvarin::crypto
