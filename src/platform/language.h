#pragma once
// The language of the user interface: Spanish (the program's own texts) or
// English (a translation shipped beside the program), chosen from the
// desktop's locale variables unless the setting "Idioma" names one.
//
// Every text the user sees is written in Spanish in the code, marked for Qt's
// translation tools (tr(), QCoreApplication::translate, QT_TRANSLATE_NOOP);
// the English catalogue (translations/telvarin_en.ts in the sources,
// telvarin_en.qm beside the program) maps them. With Spanish chosen no
// catalogue of ours is loaded at all, so the Spanish texts are exactly the
// ones in the code. Qt's own catalogue of the language is loaded too, so that
// the toolkit's standard buttons ("Yes", "Cancel"...) follow the language.
//
// Thread: the user-interface thread (installLanguage touches the application).

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace telvarin::platform {

enum class Language { Spanish, English };

// The setting "Idioma", stored as its number.
enum class LanguageSetting { Automatic = 0, Spanish = 1, English = 2 };

// A stored number as the setting: anything but 1 or 2 is Automatic.
LanguageSetting LanguageSettingFromNumber(int stored);

// The locale variables that name the language of messages, as set.
struct LocaleEnvironment {
    QString language;    // LANGUAGE: a ":"-separated list of preferences
    QString lcAll;       // LC_ALL
    QString lcMessages;  // LC_MESSAGES
    QString lang;        // LANG

    static LocaleEnvironment current();
};

// The desktop's language, decided as gettext decides the language of
// messages: the locale is the first of LC_ALL, LC_MESSAGES, LANG that is set
// and not empty. No locale, or "C" / "POSIX" (with or without an encoding
// such as "C.UTF-8"): Spanish, the program's own texts, and LANGUAGE is not
// consulted. Otherwise LANGUAGE, when set, is a list of preferences: its
// first entry naming Spanish ("es", "es_AR"...) or English ("en"...) decides;
// a list naming neither, or no LANGUAGE, leaves it to the locale: Spanish for
// "es*", English for any other named language.
Language LanguageOfEnvironment(const LocaleEnvironment& env);

// The setting when it names a language, else the environment's.
Language ChosenLanguage(LanguageSetting setting, const LocaleEnvironment& env);

// The locale numbers are written in: the system's when it speaks the chosen
// language (es_AR keeps its own separators), else the language's usual one
// (es_ES, en_US).
QLocale NumberLocale(Language language, const QLocale& system);

// Catalogue file names.
QString ProgramCatalogueName(Language language);  // "telvarin_en"; empty for Spanish
QString ToolkitCatalogueName(Language language);  // "qtbase_es" / "qtbase_en"

// Where the program looks for its catalogue, in this order: "translations"
// beside the program file (a build tree), then "../share/telvarin/translations"
// from the program's folder (an installation, /usr/bin -> /usr/share).
QStringList ProgramCatalogueFolders(const QString& programPath);

// What installLanguage found.
struct LanguageInstall {
    Language language = Language::Spanish;
    bool programCatalogue = false;  // our catalogue loaded (always false for Spanish)
    bool toolkitCatalogue = false;  // Qt's own catalogue loaded
    QString missing;                // a catalogue that was wanted and not found, for a diagnostic
};

// Installs the catalogues of `language` into `app` and makes NumberLocale the
// default locale (QLocale()), so numbers follow the language. An English
// catalogue that cannot be found leaves the Spanish texts and says so in
// `missing`. The catalogues live as long as the application.
LanguageInstall installLanguage(QCoreApplication& app, Language language, const QString& programPath);

// One text of the program's catalogue without an application object (for
// --help, printed before the application exists): the translation of
// `source` in `context`, or `source` itself for Spanish or when the
// catalogue is missing.
QString TranslateBeforeStart(Language language, const QString& programPath, const char* context, const char* source);

} // namespace telvarin::platform
