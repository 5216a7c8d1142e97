#include "platform/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace telvarin::platform {
namespace {

// The language part of a locale name: "es" of "es_AR.UTF-8@euro", lower case.
QString languageCode(const QString& name) {
    qsizetype end = 0;
    while (end < name.size() && name[end] != u'_' && name[end] != u'.' && name[end] != u'@' && name[end] != u'-')
        ++end;
    return name.left(end).toLower();
}

bool isPlainLocale(const QString& code) {
    return code.isEmpty() || code == u"c" || code == u"posix";
}

QTranslator* loadProgramCatalogue(Language language, const QString& programPath, QObject* parent) {
    const QString name = ProgramCatalogueName(language);
    if (name.isEmpty()) return nullptr;
    auto* t = new QTranslator(parent);
    for (const QString& folder : ProgramCatalogueFolders(programPath))
        if (t->load(name, folder)) return t;
    delete t;
    return nullptr;
}

} // namespace

LanguageSetting LanguageSettingFromNumber(int stored) {
    switch (stored) {
    case 1: return LanguageSetting::Spanish;
    case 2: return LanguageSetting::English;
    default: return LanguageSetting::Automatic;
    }
}

LocaleEnvironment LocaleEnvironment::current() {
    return {qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
            qEnvironmentVariable("LANG")};
}

Language LanguageOfEnvironment(const LocaleEnvironment& env) {
    QString locale;
    for (const QString* v : {&env.lcAll, &env.lcMessages, &env.lang})
        if (!v->isEmpty()) {
            locale = *v;
            break;
        }
    const QString code = languageCode(locale);
    if (isPlainLocale(code)) return Language::Spanish;
    for (const QString& entry : env.language.split(u':', Qt::SkipEmptyParts)) {
        const QString c = languageCode(entry);
        if (c == u"es") return Language::Spanish;
        if (c == u"en") return Language::English;
    }
    return code == u"es" ? Language::Spanish : Language::English;
}

Language ChosenLanguage(LanguageSetting setting, const LocaleEnvironment& env) {
    switch (setting) {
    case LanguageSetting::Spanish: return Language::Spanish;
    case LanguageSetting::English: return Language::English;
    case LanguageSetting::Automatic: break;
    }
    return LanguageOfEnvironment(env);
}

QLocale NumberLocale(Language language, const QLocale& system) {
    const QLocale::Language wanted = language == Language::Spanish ? QLocale::Spanish : QLocale::English;
    if (system.language() == wanted) return system;
    return QLocale(wanted);
}

QString ProgramCatalogueName(Language language) {
    return language == Language::English ? QStringLiteral("telvarin_en") : QString();
}

QString ToolkitCatalogueName(Language language) {
    return language == Language::English ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_es");
}

QStringList ProgramCatalogueFolders(const QString& programPath) {
    const QString dir = QFileInfo(programPath).absolutePath();
    return {dir + QStringLiteral("/translations"),
            QDir::cleanPath(dir + QStringLiteral("/../share/telvarin/translations"))};
}

LanguageInstall installLanguage(QCoreApplication& app, Language language, const QString& programPath) {
    LanguageInstall out;
    out.language = language;
    QLocale::setDefault(NumberLocale(language, QLocale::system()));
    if (QTranslator* ours = loadProgramCatalogue(language, programPath, &app)) {
        out.programCatalogue = QCoreApplication::installTranslator(ours);
    } else if (!ProgramCatalogueName(language).isEmpty()) {
        out.missing = ProgramCatalogueName(language) + QStringLiteral(".qm");
    }
    auto* toolkit = new QTranslator(&app);
    if (toolkit->load(ToolkitCatalogueName(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        out.toolkitCatalogue = QCoreApplication::installTranslator(toolkit);
    } else {
        delete toolkit;
        if (out.missing.isEmpty()) out.missing = ToolkitCatalogueName(language) + QStringLiteral(".qm");
    }
    return out;
}

QString TranslateBeforeStart(Language language, const QString& programPath, const char* context, const char* source) {
    const QString name = ProgramCatalogueName(language);
    if (!name.isEmpty()) {
        QTranslator t;
        for (const QString& folder : ProgramCatalogueFolders(programPath))
            if (t.load(name, folder)) {
                const QString text = t.translate(context, source);
                if (!text.isEmpty()) return text;
                break;
            }
    }
    return QString::fromUtf8(source);
}

} // namespace telvarin::platform
