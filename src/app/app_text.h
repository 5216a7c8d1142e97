#pragma once
// The application shell's own texts in the user's language. A text kept in a
// constant is written in Spanish, marked QT_TRANSLATE_NOOP("app", ...) where
// it is defined, and shown through AppText; a text written where it is shown
// is QCoreApplication::translate("app", "...") (or tr() in a form). The
// catalogue of the chosen language (platform/language.h) translates it.

#include <QCoreApplication>
#include <QString>

namespace telvarin {

inline QString AppText(const char* spanish) {
    return QCoreApplication::translate("app", spanish);
}

} // namespace telvarin
