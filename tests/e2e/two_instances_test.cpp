// The program started twice: the second start hands its path to the first and
// ends; the first lists that file's folder with the file selected.

#include "e2e_support.h"

namespace telvarin::e2e {
namespace {

TEST_F(TwoInstances, SecondStartHandsItsFileToTheFirstAndEnds) {
    // The first instance starts hidden at the remembered file.
    writeSettings("[QWXSettings]\nFile=" + root_ + "fotos/a.jpg\n");
    startFirst({});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/a.jpg")));

    // A second start without a path ends at once and changes nothing.
    runSecond({});
    EXPECT_EQ(first_.state(), QProcess::Running);

    // A second start with a relative path: made absolute where it was typed.
    const qint64 ms = runSecond({"otra/c.jpg"});
    EXPECT_LT(ms, 5000) << "the second instance must end at once";
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/c.jpg")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();

    // A folder with a trailing separator: listed, its first entry selected.
    runSecond({root_ + "tercera/"});
    EXPECT_TRUE(captionSeen(caption(root_ + "tercera/sub")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();

    // Ending by a signal still saves the settings; the visit did not replace
    // the remembered file.
    endFirst();
    EXPECT_EQ(setting("File"), root_ + "fotos/a.jpg");
    EXPECT_EQ(setting("Path"), root_ + "tercera/");
    EXPECT_EQ(setting("IgnorateFileEXT"), ".MP3,.DAT");
    EXPECT_FALSE(QFile::exists(root_ + "run/QWX-Handover")) << "the socket is removed at the end";
}

TEST_F(TwoInstances, AfterTheFirstEndsTheNextStartIsFirstAgain) {
    startFirst({root_ + "fotos/b.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "fotos/b.jpg")));
    endFirst();
    EXPECT_EQ(setting("File"), "<missing>") << "a file opened from outside is only visited";

    // The lock went with the process: this start is a first instance.
    startFirst({root_ + "otra/d.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/d.jpg")));
    endFirst();
}

// Two starts in quick succession (two files opened at once from a file
// manager): the second must not lose its path while the first is still
// building its window.
TEST_F(TwoInstances, SecondStartWhileTheFirstIsStillStarting) {
    startFirst({}, false);
    // Make sure the lock is taken before the second start (it is the first
    // thing the program does), but do not wait for the socket.
    ASSERT_TRUE(waitFor([&] { return holdsFlock(first_.processId()); }, 10000));
    runSecond({root_ + "otra/d.jpg"});
    EXPECT_TRUE(captionSeen(caption(root_ + "otra/d.jpg")))
        << "captions: " << readAll(root_ + "captions.log").toStdString();
    endFirst();
}

TEST(Program, VersionAndHelp) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LANGUAGE");
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(kExe, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QRegularExpression("^Telvarin Graphic Viewer \\d+\\.\\d+\\.\\d+\\.\\d+\\n$")
                    .match(QString::fromUtf8(p.readAllStandardOutput()))
                    .hasMatch());
    p.start(kExe, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Uso: telvarin"));
}

// --help is printed in the desktop's language, or in the one the setting
// "Idioma" names (read from the settings file before anything else).
TEST(Program, HelpFollowsTheLanguage) {
    struct Case {
        const char* name;
        const char* lang;
        const char* idioma;  // the setting; nullptr: no settings file
        const char* begins;
    };
    const Case cases[] = {
        {"no locale", "", nullptr, "Uso: telvarin"},
        {"C locale", "C.UTF-8", nullptr, "Uso: telvarin"},
        {"Spanish desktop", "es_AR.UTF-8", nullptr, "Uso: telvarin"},
        {"English desktop", "en_US.UTF-8", nullptr, "Usage: telvarin"},
        {"German desktop", "de_DE.UTF-8", nullptr, "Usage: telvarin"},
        {"automatic setting", "en_GB.UTF-8", "0", "Usage: telvarin"},
        {"setting Spanish on an English desktop", "en_US.UTF-8", "1", "Uso: telvarin"},
        {"setting English on a Spanish desktop", "es_ES.UTF-8", "2", "Usage: telvarin"},
    };
    for (const Case& c : cases) {
        QTemporaryDir config;
        if (c.idioma) {
            QFile ini(config.path() + "/Telvarin.ini");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[QWXSettings]\nIdioma=") + c.idioma + "\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(v);
        if (*c.lang) env.insert("LANG", c.lang);
        env.insert("XDG_CONFIG_HOME", config.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kExe, {"--help"});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << c.name;
        EXPECT_TRUE(p.readAllStandardOutput().startsWith(c.begins)) << c.name;
    }
}

} // namespace
} // namespace telvarin::e2e
