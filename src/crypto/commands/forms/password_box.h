#pragma once

// The password boxes of the prompts and their "Ocultar" check boxes. While a
// check box is ticked its box shows every character as "*", whatever the
// desktop style's own mask character is; unticked, the text shows as typed.
//
// A password box wipes what it holds when it is emptied by wipe() and when it
// goes: the text and the copy it draws. Characters still shared with a text
// taken from it (an answer on its way) are left to that text's holder, who
// wipes them in turn (secret_text.h).

#include <QLineEdit>
#include <QString>

class QCheckBox;
class QWidget;

namespace telvarin::crypto {

class SecretLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    ~SecretLineEdit() override;
    // Empties the box; the characters no one else holds are overwritten.
    void wipe();
};

// A password box named `name`, holding `text`, masked.
SecretLineEdit* PasswordBox(QWidget* parent, const char* name, const QString& text = QString());

// Empties a password box made by PasswordBox, overwriting what it held (any
// other line edit is just emptied).
void WipeBox(QLineEdit* edit);

// "Ocultar", named `name`, ticked, masking `edit` while ticked.
QCheckBox* HideBox(QWidget* parent, const char* name, QLineEdit* edit);

} // namespace telvarin::crypto
