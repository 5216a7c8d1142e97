#pragma once
// The encryption commands' texts in the user's language: the Spanish texts of
// src/crypto and of this folder are marked QT_TRANSLATE_NOOP("crypto", ...)
// where they are defined and shown through CryptoText.

#include <QCoreApplication>
#include <QString>

namespace telvarin::crypto {

inline QString CryptoText(const char* spanish) {
    return QCoreApplication::translate("crypto", spanish);
}

} // namespace telvarin::crypto
