// The language of the user interface: the desktop's locale variables and the
// setting "Idioma" decide between the program's own Spanish and English.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/language.h"

namespace {

using namespace telvarin::platform;

struct EnvCase {
    const char* name;
    LocaleEnvironment env;
    Language expected;
};

class LanguageOfEnvironmentTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(LanguageOfEnvironmentTest, Decides) {
    EXPECT_EQ(LanguageOfEnvironment(GetParam().env), GetParam().expected) << GetParam().name;
}

const Language S = Language::Spanish, E = Language::English;

// LocaleEnvironment: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageOfEnvironmentTest,
    ::testing::Values(
        EnvCase{"NothingSet", {}, S},
        EnvCase{"LangC", {"", "", "", "C"}, S},
        EnvCase{"LangCUtf8", {"", "", "", "C.UTF-8"}, S},
        EnvCase{"LangPosix", {"", "", "", "POSIX"}, S},
        EnvCase{"LangSpanishArgentina", {"", "", "", "es_AR.UTF-8"}, S},
        EnvCase{"LangSpanishBare", {"", "", "", "es"}, S},
        EnvCase{"LangEnglish", {"", "", "", "en_US.UTF-8"}, E},
        EnvCase{"LangGerman", {"", "", "", "de_DE.UTF-8"}, E},
        EnvCase{"LangEstonianIsNotSpanish", {"", "", "", "et_EE.UTF-8"}, E},
        EnvCase{"LangWithModifier", {"", "", "", "es_ES@euro"}, S},
        EnvCase{"LcMessagesOverLang", {"", "", "en_GB.UTF-8", "es_ES.UTF-8"}, E},
        EnvCase{"LcAllOverLcMessages", {"", "es_MX.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8"}, S},
        EnvCase{"LcAllCOverridesLang", {"", "C", "", "en_US.UTF-8"}, S},
        EnvCase{"EmptyLcAllIsUnset", {"", "", "", "en_US.UTF-8"}, E},
        EnvCase{"LanguageListFirstOfOursDecides", {"fr:es:en", "", "", "fr_FR.UTF-8"}, S},
        EnvCase{"LanguageOverLang", {"en_US", "", "", "es_ES.UTF-8"}, E},
        EnvCase{"LanguageSpanishOverEnglishLang", {"es_AR:en", "", "", "en_US.UTF-8"}, S},
        EnvCase{"LanguageNamingNeitherLeavesLang", {"fr:de", "", "", "es_ES.UTF-8"}, S},
        EnvCase{"LanguageIgnoredUnderCLocale", {"en", "", "", "C.UTF-8"}, S},
        EnvCase{"LanguageIgnoredWithoutLocale", {"en_US", "", "", ""}, S}),
    [](const ::testing::TestParamInfo<EnvCase>& info) { return std::string(info.param.name); });

TEST(ChosenLanguage, TheSettingOverridesTheDesktop) {
    const LocaleEnvironment english{"", "", "", "en_US.UTF-8"};
    const LocaleEnvironment spanish{"", "", "", "es_ES.UTF-8"};
    EXPECT_EQ(ChosenLanguage(LanguageSetting::Automatic, english), E);
    EXPECT_EQ(ChosenLanguage(LanguageSetting::Automatic, spanish), S);
    EXPECT_EQ(ChosenLanguage(LanguageSetting::Spanish, english), S);
    EXPECT_EQ(ChosenLanguage(LanguageSetting::English, spanish), E);
    // Stored numbers: anything but 1 and 2 is the desktop's choice.
    EXPECT_EQ(LanguageSettingFromNumber(1), LanguageSetting::Spanish);
    EXPECT_EQ(LanguageSettingFromNumber(2), LanguageSetting::English);
    for (int n : {0, 3, -1, 1000}) EXPECT_EQ(LanguageSettingFromNumber(n), LanguageSetting::Automatic) << n;
}

TEST(NumberLocale, KeepsTheSystemsWhenItSpeaksTheLanguage) {
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    EXPECT_EQ(NumberLocale(S, argentina), argentina);
    // Another language's locale gives way to the chosen language's usual one.
    EXPECT_EQ(NumberLocale(E, argentina).language(), QLocale::English);
    EXPECT_EQ(NumberLocale(S, QLocale::c()).language(), QLocale::Spanish);
    EXPECT_EQ(NumberLocale(S, QLocale::c()).toString(1300.0, 'f', 2), QStringLiteral("1300,00"));
    EXPECT_EQ(NumberLocale(E, QLocale::c()).toString(1300.5, 'f', 2), QStringLiteral("1,300.50"));
}

TEST(ProgramCatalogue, FoundBesideTheProgramOrInItsShareFolder) {
    EXPECT_EQ(ProgramCatalogueFolders(QStringLiteral("/usr/bin/telvarin")),
              QStringList({"/usr/bin/translations", "/usr/share/telvarin/translations"}));
    EXPECT_TRUE(ProgramCatalogueName(S).isEmpty());
    EXPECT_EQ(ProgramCatalogueName(E), QStringLiteral("telvarin_en"));
}

// The English catalogue the build makes: a text of the program translated
// without an application's translators (the --help path), and Spanish left
// exactly as written.
TEST(ProgramCatalogue, TranslatesBeforeTheApplicationStarts) {
    const QString program = QStringLiteral(TELVARIN_BINARY_DIR "/src/app/telvarin");
    ASSERT_TRUE(QFile::exists(QStringLiteral(TELVARIN_BINARY_DIR "/src/app/translations/telvarin_en.qm")));
    EXPECT_EQ(TranslateBeforeStart(E, program, "menus", "Configuraciones..."), QStringLiteral("Settings..."));
    EXPECT_EQ(TranslateBeforeStart(S, program, "menus", "Configuraciones..."), QStringLiteral("Configuraciones..."));
    // No catalogue: the Spanish text, never an empty one.
    EXPECT_EQ(TranslateBeforeStart(E, QStringLiteral("/nonexistent/telvarin"), "menus", "Acerca de..."),
              QStringLiteral("Acerca de..."));
}

} // namespace
