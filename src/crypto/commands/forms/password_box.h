#pragma once

// The password boxes of the prompts and their "Ocultar" check boxes. While a
// check box is ticked its box shows every character as "*", whatever the
// desktop style's own mask character is; unticked, the text shows as typed.

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace telvarin::crypto {

// A password box named `name`, holding `text`, masked.
QLineEdit* PasswordBox(QWidget* parent, const char* name, const QString& text = QString());

// "Ocultar", named `name`, ticked, masking `edit` while ticked.
QCheckBox* HideBox(QWidget* parent, const char* name, QLineEdit* edit);

} // namespace telvarin::crypto
