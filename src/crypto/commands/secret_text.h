#pragma once
// Typed passwords as Qt text, and their removal from memory. Qt frees a
// QString's or QByteArray's characters without overwriting them, so every
// text that held a password is wiped here before it goes: the prompts' boxes,
// the answers they give, and each conversion on the way to the cipher's
// Password.
//
// A text is wiped where its characters lie: every QString sharing them
// (implicit sharing) is wiped with it, which is what a secret wants.
// Literals and raw data, which Qt never copies to the heap, are left alone.

#include <QByteArray>
#include <QString>

#include <string>

#include "crypto/password.h"

namespace telvarin::crypto {

// Overwrites the characters with zeros, then empties the text.
void WipeText(QString& text) noexcept;
void WipeText(QByteArray& bytes) noexcept;
void WipeText(std::string& bytes) noexcept;

// The typed text as the cipher's password, with the error Password::FromUtf8
// gives (an empty password when refused). No copy of it is left behind; the
// typed text itself is the caller's.
Password PasswordFromTyped(const QString& typed, PasswordError* error = nullptr);

// A copy of the text in a buffer of its own (not shared with `text`), for an
// answer that outlives the box it was typed in.
QString DetachedCopy(const QString& text);

} // namespace telvarin::crypto
