#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_file.h"

namespace {

using telvarin::platform::IniFile;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct EscapeCase {
    const char* name;
    QString value;
    QString stored;
};

TEST(IniFile, ValueCodec) {
    const EscapeCase cases[] = {
        {"plain text unchanged", "C:/x y=z;#\"q\"", "C:/x y=z;#\"q\""},
        {"line breaks", "a\r\nb\n", "a\\r\\nb\\n"},
        {"backslash doubled", "a\\b", "a\\\\b"},
        {"backslash then n", "\\n", "\\\\n"},
        {"leading and trailing blanks kept", "  x  ", "  x  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniFile::escapeValue(c.value), c.stored) << c.name;
        EXPECT_EQ(IniFile::unescapeValue(c.stored), c.value) << c.name;
    }
    EXPECT_EQ(IniFile::unescapeValue("C:\\Fotos\\"), "C:\\Fotos\\") << "hand-written backslashes read as typed";
}

TEST(IniFile, ReadsWhatOthersWroteAndKeepsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Telvarin.ini");
    writeFile(path,
              "; a comment\r\n"
              "[Otro]\r\n"
              "Clave=valor\r\n"
              "[qwxsettings]\r\n"
              "AutoHide=1\r\n"
              "autohide=0\r\n"
              "File = /fotos/a.jpg \r\n"
              "Vacio=\r\n"
              "sin signo igual\r\n");
    IniFile ini(path, "QWXSettings");
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.read("AUTOHIDE"), QString("1")) << "keys ignore case; the first one wins";
    EXPECT_EQ(ini.read("File"), QString(" /fotos/a.jpg ")) << "values are kept exactly";
    EXPECT_EQ(ini.read("Vacio"), QString("")) << "empty is not missing";
    EXPECT_EQ(ini.read("Nada"), std::nullopt);
    EXPECT_EQ(ini.read("Clave"), std::nullopt) << "other sections are not ours";

    ini.write("autoHIDE", "0");
    ini.write("Nueva", "x");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path),
              "; a comment\r\n"
              "[Otro]\r\n"
              "Clave=valor\r\n"
              "[qwxsettings]\r\n"
              "AutoHide=0\r\n"
              "autohide=0\r\n"
              "File = /fotos/a.jpg \r\n"
              "Vacio=\r\n"
              "Nueva=x\r\n"
              "sin signo igual\r\n")
        << "only the changed value is rewritten, in its first spelling; the new key joins its section";
}

// The file is the user's: a save after a session that changed nothing in a
// line leaves that line byte for byte, whatever it holds.
TEST(IniFile, KeepsWhatItDoesNotChangeByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Telvarin.ini");
    const QByteArray original =
        "# written by hand\n"
        "[QWXSettings]\n"
        "File=/fotos/caf\xe9.jpg\n"
        "; a note about the next value\n"
        "FolderDefault=/home/ana/\n"
        "this line means nothing\n"
        "\n"
        "[Ajeno]\n"
        "Ruta=C:\\Fotos\\\xf1" "and\xfa\n"
        "Otra=1";
    writeFile(path, original);
    IniFile ini(path, "QWXSettings");
    ASSERT_TRUE(ini.load());
    const auto file = ini.read("File");
    ASSERT_TRUE(file.has_value());
    ini.write("File", *file);                  // the same value
    ini.write("FolderDefault", "/home/ana/");  // the same value
    ini.write("AutoHide", "1");                // a new key
    ASSERT_TRUE(ini.save());
    QByteArray expected = original;
    expected.replace("FolderDefault=/home/ana/\n", "FolderDefault=/home/ana/\nAutoHide=1\n");
    EXPECT_EQ(readFile(path), expected);

    // A value with bytes that are not UTF-8 is written back as those bytes.
    ini.write("File", *file + "x");
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(readFile(path).contains("File=/fotos/caf\xe9.jpgx\n"));
}

TEST(IniFile, MissingAndFailing) {
    QTemporaryDir dir;
    IniFile missing(dir.filePath("no/such/Telvarin.ini"), "QWXSettings");
    EXPECT_TRUE(missing.load()) << "a missing file is an empty store";
    EXPECT_EQ(missing.read("File"), std::nullopt);

    writeFile(dir.filePath("blocker"), "x");
    IniFile blocked(dir.filePath("blocker/Telvarin.ini"), "QWXSettings");
    blocked.write("File", "/a.jpg");
    QString error;
    EXPECT_FALSE(blocked.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("blocker")), QByteArray("x"));
}

} // namespace
