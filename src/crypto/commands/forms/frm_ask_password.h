#pragma once
// TfrmAskPassword: the prompt for the password that encrypts ("Password").
// Its rules are the password commands' (CheckPasswordEntry,
// RefusedInEncryptPrompt); the form shows them.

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

    QString password() const;
    bool noDecrypt() const;

    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkOcultar = nullptr;
    QCheckBox* chkAvoidUncrypt = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void btnAceptarClick();
};

} // namespace telvarin::crypto
