#pragma once
// TfrmCambiarPassword: the "Cambiar Password" dialog. It shows the folder,
// the old and the new password (each hidden behind "*" while its "Ocultar" is
// ticked) and "Incluir SubCarpetas Recursivamente"; its OK button runs the
// checks of CheckChangePassword (change_password.h) and shows their boxes.

#include <QDialog>

#include <optional>

#include "crypto/commands/change_password.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace telvarin::crypto {

class TfrmCambiarPassword final : public QDialog {
    Q_OBJECT
public:
    // folder and password: the presets (the current folder, the remembered
    // password).
    TfrmCambiarPassword(const QString& folder, const QString& password, QWidget* parent = nullptr);
    ~TfrmCambiarPassword() override;

    // Runs the dialog modally; the entry when it closed with OK.
    std::optional<ChangePasswordEntry> ask();

    // The entry as the controls hold it now.
    ChangePasswordEntry entry() const;

    QLineEdit* edtCarpeta = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtNewPassword = nullptr;
    QCheckBox* chkOcultar = nullptr;
    QCheckBox* chkOcultarNuevo = nullptr;
    QCheckBox* chkRecursive = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void btnAceptarClick();

    QString presetFolder_;
};

} // namespace telvarin::crypto
