#include "crypto/commands/forms/frm_ask_un_password.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "crypto/commands/forms/password_box.h"
#include "platform/desktop/dialog_buttons.h"

namespace telvarin::crypto {

TFrmAskUnPassword::TFrmAskUnPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAskUnPassword"));
    setWindowTitle(tr("Desencriptar Archivo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(tr("Ingrese el Passsword para desencriptar el archivo. "), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Password"), this));
    edtPassword = PasswordBox(this, "edtPassword");
    row->addWidget(edtPassword, 1);
    v->addLayout(row);
    chkOcultar = HideBox(this, "chkOcultar", edtPassword);
    chkOlvidar = new QCheckBox(tr("Olvidar Password al salir de esta carpeta"), this);
    chkOlvidar->setObjectName(QStringLiteral("chkOlvidar"));
    v->addWidget(chkOcultar);
    v->addWidget(chkOlvidar);
    const platform::DialogButtons buttons = platform::AddAcceptCancelRow(this, v);
    btnAceptar = buttons.accept;
    btnCancelar = buttons.cancel;
    setFixedWidth(340);

    connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    // The dialog sees every key before its controls: Up and Down walk on.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

DecryptPromptAnswer TFrmAskUnPassword::ask() {
    result_ = DecryptPromptResult::Cancel;
    DecryptPromptAnswer a;
    if (exec() == QDialog::Accepted) result_ = DecryptPromptResult::Ok;
    a.result = result_;
    if (result_ == DecryptPromptResult::Ok) {
        a.password = edtPassword->text();
        a.forgetOnLeave = chkOlvidar->isChecked();
    }
    // The typed text does not stay in the widget.
    WipeBox(edtPassword);
    return a;
}

void TFrmAskUnPassword::abort() {
    result_ = DecryptPromptResult::Aborted;
    done(QDialog::Rejected);
}

bool TFrmAskUnPassword::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            result_ = key == Qt::Key_Up ? DecryptPromptResult::SkipPrevious : DecryptPromptResult::SkipNext;
            done(QDialog::Rejected);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFrmAskUnPassword::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        result_ = e->key() == Qt::Key_Up ? DecryptPromptResult::SkipPrevious : DecryptPromptResult::SkipNext;
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmAskUnPassword::btnAceptarClick() {
    const EntryCheck check = CheckPasswordEntry(edtPassword->text());
    if (check.box == EntryCheck::Box::Error) {
        QMessageBox::critical(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    }
    if (check.box == EntryCheck::Box::Information) {
        QMessageBox::information(this, windowTitle(), check.message, QMessageBox::Ok);
        return;
    }
    accept();
}

} // namespace telvarin::crypto
