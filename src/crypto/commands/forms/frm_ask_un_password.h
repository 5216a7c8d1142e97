#pragma once
// TFrmAskUnPassword: the prompt for the password that decrypts ("Desencriptar
// Archivo"). Up and Down close it to walk past the file (also from the edit
// box); closing it from outside (the main window hiding) is the Aborted result.

#include <QDialog>

#include "crypto/commands/password_commands.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvarin::crypto {

class TFrmAskUnPassword final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAskUnPassword(QWidget* parent = nullptr);

    // Runs the prompt modally and answers what the user did.
    DecryptPromptAnswer ask();
    // Closes an open prompt with the Aborted result.
    void abort();

    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkOcultar = nullptr;
    QCheckBox* chkOlvidar = nullptr;
    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void btnAceptarClick();
    DecryptPromptResult result_ = DecryptPromptResult::Cancel;
};

} // namespace telvarin::crypto
