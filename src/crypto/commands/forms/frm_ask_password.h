#pragma once
// TfrmAskPassword: the prompt for the password that encrypts ("Password").
// Its rules are the password commands' (CheckPasswordEntry,
// RefusedInEncryptPrompt); the form shows them. While "Ocultar" hides what is
// typed, a second box under the first (edtRepetir, "Confirmar") asks for the
// password again, so that a typo cannot lock a file for good.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvarin::crypto {

class TfrmAskPassword final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAskPassword(QWidget* parent = nullptr);
    ~TfrmAskPassword() override;

    QString password() const;
    bool noDecrypt() const;

    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lblRepetir = nullptr;
    QLineEdit* edtRepetir = nullptr;
    QCheckBox* chkOcultar = nullptr;
    QCheckBox* chkAvoidUncrypt = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void btnAceptarClick();
};

} // namespace telvarin::crypto
