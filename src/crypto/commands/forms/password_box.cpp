#include "crypto/commands/forms/password_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "crypto/commands/secret_text.h"

namespace telvarin::crypto {

SecretLineEdit::~SecretLineEdit() {
    wipe();
}

void SecretLineEdit::wipe() {
    QString typed = text();
    QString drawn = displayText();  // the text itself while "Ocultar" is off
    // Nothing connected to the box hears of it: the dialog may be half gone.
    const bool blocked = blockSignals(true);
    clear();
    blockSignals(blocked);
    // What only these copies still hold is overwritten; characters shared
    // with an answer taken from the box are that answer's to wipe.
    if (typed.isDetached()) WipeText(typed);
    if (drawn.isDetached()) WipeText(drawn);
}

void WipeBox(QLineEdit* edit) {
    if (auto* secret = dynamic_cast<SecretLineEdit*>(edit)) secret->wipe();
    else edit->clear();
}

SecretLineEdit* PasswordBox(QWidget* parent, const char* name, const QString& text) {
    auto* e = new SecretLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    // Styles mask with a dot or a bullet of their own; the prompts mask with "*".
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

QCheckBox* HideBox(QWidget* parent, const char* name, QLineEdit* edit) {
    auto* c = new QCheckBox(QCoreApplication::translate("crypto", "Ocultar"), parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(true);
    QObject::connect(c, &QCheckBox::toggled, edit,
                     [edit](bool hide) { edit->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal); });
    return c;
}

} // namespace telvarin::crypto
