#include "crypto/commands/forms/password_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace telvarin::crypto {

QLineEdit* PasswordBox(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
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
