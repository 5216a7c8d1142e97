#pragma once
// Marks a text the user sees in code that does not use Qt, so that Qt's
// translation tools (lupdate) collect it: QT_TRANSLATE_NOOP(context, text)
// is the text itself here; the Qt layer that shows it translates it with
// QCoreApplication::translate(context, text). Qt's own definition is the same.

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
