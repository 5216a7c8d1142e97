#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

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

// ---- a settings file that someone else shaped -------------------------------

// What stands at the settings file's name, made in the test's folder.
struct HostileFileCase {
    const char* name;
    std::function<void(const QString& path)> make;
};

// Each is refused at once, with a message; none may hold the start up (a FIFO
// without a writer), read without end (/dev/zero) or be taken for settings.
TEST(IniFile, RefusesWhatIsNotARegularFile) {
    const HostileFileCase cases[] = {
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const QString& p) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(p).constData()), 0); }},
        {"a folder", [](const QString& p) { ASSERT_EQ(::mkdir(QFile::encodeName(p).constData(), 0700), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Telvarin.ini");
        c.make(path);
        IniFile ini(path, "QWXSettings");
        QString error;
        auto loaded = std::async(std::launch::async, [&] { return ini.load(&error); });
        if (loaded.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            // Release a reader stuck on the FIFO before failing.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            ADD_FAILURE() << "the load did not return";
            loaded.wait();
            continue;
        }
        EXPECT_FALSE(loaded.get());
        EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
        EXPECT_EQ(ini.read("File"), std::nullopt);
    }
}

// A file of blank lines (or any lines the store does not read) costs memory
// in proportion to its size, not to its number of lines.
TEST(IniFile, MemoryFollowsTheFileSizeNotItsLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Telvarin.ini");
    const QByteArray blank(2 * 1024 * 1024, '\n');
    writeFile(path, "[QWXSettings]\nFile=/a.jpg\n" + blank + "[Otro]\n" + QByteArray(64 * 1024, '\n') + "x=1\n");
    // Small blocks and mapped ones alike.
    auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t before = heap();
    IniFile ini(path, "QWXSettings");
    ASSERT_TRUE(ini.load());
    const std::size_t used = heap() - before;
    EXPECT_LT(used, 8 * static_cast<std::size_t>(blank.size())) << used << " bytes for " << blank.size();
    EXPECT_EQ(ini.read("File"), QString("/a.jpg"));
    ini.write("AutoHide", "1");
    ASSERT_TRUE(ini.save());
    const QByteArray saved = readFile(path);
    EXPECT_TRUE(saved.startsWith("[QWXSettings]\nFile=/a.jpg\nAutoHide=1\n\n\n"));
    EXPECT_TRUE(saved.endsWith("\n\n[Otro]\n" + QByteArray(64 * 1024, '\n') + "x=1\n")) << "kept byte for byte";
}

// A save never writes what the next start would refuse: a file over the
// limit keeps its old contents, and the save says why.
TEST(IniFile, NeverSavesAFileTheLoaderWouldRefuse) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Telvarin.ini");
    const QByteArray original = "[QWXSettings]\n" + QByteArray(telvarin::platform::kMaxIniFileBytes - 20, '\n');
    writeFile(path, original);
    IniFile ini(path, "QWXSettings");
    ASSERT_TRUE(ini.load());
    ini.write("BookMarksList", QString(64, QLatin1Char('b')));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(error.contains("larger than")) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), original.size()) << "the file on disk is unchanged";
    IniFile again(path, "QWXSettings");
    EXPECT_TRUE(again.load()) << "and still readable";
}

} // namespace
