// The shared thumbnail cache: names, the entries' keys and files, staleness,
// failures, the folders never written for, and the exchange with the
// desktop's own thumbnailer.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "thumbnails/cache_naming.h"
#include "thumbnails/thumbnail_cache.h"
#include "thumbnails/thumbnail_png.h"
#include "thumbnail_fixtures.h"

namespace telvarin::thumbnails {
namespace {

using test::filesUnder;

struct Chunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG file in order, read by hand so that the test sees the
// file as any other reader would.
std::vector<Chunk> chunksOf(const QByteArray& png)
{
    std::vector<Chunk> out;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        out.push_back({std::string(png.constData() + at + 4, 4), std::string(png.constData() + at + 8, length)});
        at += 12 + length;
    }
    return out;
}

// A tEXt chunk as written by any PNG writer: length, type, key NUL value, CRC.
QByteArray textChunk(const std::string& key, const std::string& value)
{
    QByteArray body = QByteArray("tEXt") + QByteArray::fromStdString(key) + '\0' + QByteArray::fromStdString(value);
    const quint32 length = static_cast<quint32>(body.size() - 4);
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((length >> shift) & 0xFF));
    out += body;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((crc >> shift) & 0xFF));
    return out;
}

std::string textOf(const std::vector<Chunk>& chunks, const std::string& key)
{
    for (const Chunk& c : chunks)
        if (c.type == "tEXt" && c.data.compare(0, key.size() + 1, key + '\0') == 0) return c.data.substr(key.size() + 1);
    return "<missing>";
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(platform::encodePath(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void setMTime(const QString& path, qint64 seconds)
{
    struct utimbuf t {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(platform::encodePath(path).constData(), &t), 0);
}


QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
    return image;
}

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/cache/thumbnails");
        pictures = dir.path() + QStringLiteral("/pictures/");
        privateFolder = dir.path() + QStringLiteral("/run");
        QDir().mkpath(pictures);
        QDir().mkpath(privateFolder);
    }

    ThumbnailCache cache() const
    {
        return ThumbnailCache({root, QStringLiteral("telvarin-1.2.3"), {privateFolder}});
    }

    QString picture(const QString& name, qint64 mtime = 1'700'000'000)
    {
        const QString path = pictures + name;
        gradient(300, 200).save(path, "JPG");
        setMTime(path, mtime);
        return path;
    }

    QTemporaryDir dir;
    QString root, pictures, privateFolder;
};

TEST(CacheNaming, UrisAndEntryNamesAsTheDesktopSpellsThem)
{
    struct Case {
        const char* condition;
        QByteArray path;
        QByteArray uri;
    };
    const Case cases[] = {
        // The example of the thumbnail convention, with its MD5 below.
        {"plain path", "/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        // GLib's own spelling of this name (gio info prints it as its uri).
        {"name not UTF-8 with reserved characters", "/tmp/gdkt/caf\xE9 #1;[a]&b=c+d,e$@~!*().jpg",
         "file:///tmp/gdkt/caf%E9%20%231%3B%5Ba%5D&b=c+d,e$@~!*().jpg"},
        {"UTF-8 name", "/fotos/ni\xC3\xB1o.jpg", "file:///fotos/ni%C3%B1o.jpg"},
        {"percent sign and quote marks", "/a/100%\"x\"'y'.jpg", "file:///a/100%25%22x%22'y'.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUri(c.path), c.uri) << c.condition;
    EXPECT_EQ(EntryName("file:///home/jens/photos/me.png"), QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
}

TEST(CacheNaming, SizeFoldersAndTheSizeForAView)
{
    EXPECT_STREQ(FolderName(ThumbnailSize::Normal), "normal");
    EXPECT_STREQ(FolderName(ThumbnailSize::Large), "large");
    EXPECT_STREQ(FolderName(ThumbnailSize::XLarge), "x-large");
    EXPECT_EQ(SizeFor(96), ThumbnailSize::Normal);
    EXPECT_EQ(SizeFor(128), ThumbnailSize::Normal);
    EXPECT_EQ(SizeFor(129), ThumbnailSize::Large);
    EXPECT_EQ(SizeFor(256), ThumbnailSize::Large);
    EXPECT_EQ(SizeFor(400), ThumbnailSize::XLarge);
    EXPECT_EQ(SizeFor(5000), ThumbnailSize::XLarge);
}

TEST(CacheNaming, CacheRootFollowsXdgCacheHome)
{
    const QByteArray savedXdg = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/ana");
    qputenv("XDG_CACHE_HOME", "/var/cache/ana/");
    EXPECT_EQ(DefaultCacheRoot(), QStringLiteral("/var/cache/ana/thumbnails"));
    qputenv("XDG_CACHE_HOME", "relative/cache");  // not a base folder: ignored
    EXPECT_EQ(DefaultCacheRoot(), QStringLiteral("/home/ana/.cache/thumbnails"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(DefaultCacheRoot(), QStringLiteral("/home/ana/.cache/thumbnails"));
    qputenv("HOME", savedHome);
    if (savedXdg.isNull()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", savedXdg);
}

TEST_F(CacheTest, EntryCarriesTheKeysAsPlainTextBeforeThePixelsPrivately)
{
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    ASSERT_TRUE(state);
    const QImage thumb = gradient(128, 85);
    QString error;
    ASSERT_TRUE(cache().Store(path, *state, ThumbnailSize::Normal, thumb, QSize(300, 200), &error))
        << error.toStdString();

    const QString entry = cache().EntryPath(path, ThumbnailSize::Normal);
    EXPECT_EQ(entry, root + QStringLiteral("/normal/") +
                         EntryName(FileUri(platform::encodePath(path))));
    const std::vector<Chunk> chunks = chunksOf(readAll(entry));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(textOf(chunks, "Thumb::URI"), "file://" + platform::encodePath(path).toStdString());
    EXPECT_EQ(textOf(chunks, "Thumb::MTime"), "1700000000");
    EXPECT_EQ(textOf(chunks, "Thumb::Size"), std::to_string(state->size));
    EXPECT_EQ(textOf(chunks, "Thumb::Image::Width"), "300");
    EXPECT_EQ(textOf(chunks, "Thumb::Image::Height"), "200");
    std::size_t firstData = chunks.size(), lastText = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == "IDAT" && firstData == chunks.size()) firstData = i;
        if (chunks[i].type == "tEXt") lastText = i;
        EXPECT_NE(chunks[i].type, "zTXt");
        EXPECT_NE(chunks[i].type, "iTXt");
    }
    EXPECT_LT(lastText, firstData);

    EXPECT_EQ(modeOf(entry), 0600);
    EXPECT_EQ(modeOf(root), 0700);
    EXPECT_EQ(modeOf(root + QStringLiteral("/normal")), 0700);
    // Nothing but the entry: the temporary name was renamed over it.
    EXPECT_EQ(filesUnder(root), QStringList{entry});

    const auto found = cache().Find(path, *state, ThumbnailSize::Normal);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(128, 85));
    EXPECT_EQ(found->pixelColor(100, 40).rgb(), thumb.pixelColor(100, 40).rgb());
}

TEST_F(CacheTest, NonUtf8NameGetsItsOwnEntry)
{
    const QString path = pictures + platform::decodePath("caf\xE9.jpg");
    gradient(60, 40).save(platform::displayText(pictures) + QStringLiteral("tmp.jpg"), "JPG");
    ASSERT_EQ(::rename(platform::encodePath(pictures + QStringLiteral("tmp.jpg")).constData(),
                       platform::encodePath(path).constData()),
              0);
    const auto state = StateOf(path);
    ASSERT_TRUE(state);
    ASSERT_TRUE(cache().Store(path, *state, ThumbnailSize::Normal, gradient(60, 40)));
    const QByteArray uri = FileUri(platform::encodePath(path));
    EXPECT_TRUE(uri.endsWith("/pictures/caf%E9.jpg")) << uri.toStdString();
    EXPECT_EQ(textOf(chunksOf(readAll(cache().EntryPath(path, ThumbnailSize::Normal))), "Thumb::URI"),
              uri.toStdString());
    EXPECT_TRUE(cache().Find(path, *state, ThumbnailSize::Normal));
    // The UTF-8 "café.jpg" is another file with another entry.
    EXPECT_NE(cache().EntryPath(path, ThumbnailSize::Normal),
              cache().EntryPath(pictures + QStringLiteral("café.jpg"), ThumbnailSize::Normal));
    // The temporary folder's removal goes by readable names only.
    ::unlink(platform::encodePath(path).constData());
}

TEST_F(CacheTest, StaleEntryIsNotUsedAndIsReplaced)
{
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto before = StateOf(path);
    ASSERT_TRUE(before);
    QImage red(64, 64, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(cache().Store(path, *before, ThumbnailSize::Normal, red));

    struct Case {
        const char* condition;
        FileState state;
    };
    const Case stale[] = {
        {"modification time changed", {before->mtime + 1, before->size}},
        {"size changed", {before->mtime, before->size + 1}},
    };
    for (const Case& c : stale) EXPECT_FALSE(cache().Find(path, c.state, ThumbnailSize::Normal)) << c.condition;

    setMTime(path, 1'800'000'000);
    const auto after = StateOf(path);
    ASSERT_TRUE(after);
    EXPECT_FALSE(cache().Find(path, *after, ThumbnailSize::Normal));
    QImage blue(64, 64, QImage::Format_RGB888);
    blue.fill(Qt::blue);
    ASSERT_TRUE(cache().Store(path, *after, ThumbnailSize::Normal, blue));
    const auto remade = cache().Find(path, *after, ThumbnailSize::Normal);
    ASSERT_TRUE(remade);
    EXPECT_EQ(remade->pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(filesUnder(root).size(), 1);
}

TEST_F(CacheTest, LargerEntryServesASmallerSizeButNotTheOtherWayRound)
{
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    ASSERT_TRUE(cache().Store(path, *state, ThumbnailSize::Large, gradient(256, 170)));
    const auto normal = cache().Find(path, *state, ThumbnailSize::Normal);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->size(), QSize(256, 170));
    EXPECT_FALSE(cache().Find(path, *state, ThumbnailSize::XLarge));
    // An entry too big for its folder is refused.
    EXPECT_FALSE(cache().Store(path, *state, ThumbnailSize::Normal, gradient(129, 50)));
}

TEST_F(CacheTest, EntriesThatDoNotDescribeTheFileAreIgnored)
{
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    const QString entry = cache().EntryPath(path, ThumbnailSize::Normal);
    QDir().mkpath(root + QStringLiteral("/normal"));
    struct Case {
        const char* condition;
        QByteArray bytes;
    };
    const std::string uri = FileUri(platform::encodePath(path)).toStdString();
    const std::string mtime = std::to_string(state->mtime);
    const Case cases[] = {
        {"another file's URI", EncodeEntryPng(gradient(8, 8), {{"Thumb::URI", "file:///other.jpg"}, {"Thumb::MTime", mtime}})},
        {"no modification time", EncodeEntryPng(gradient(8, 8), {{"Thumb::URI", uri}})},
        {"modification time not a number", EncodeEntryPng(gradient(8, 8), {{"Thumb::URI", uri}, {"Thumb::MTime", "soon"}})},
        {"not a PNG", QByteArray("GIF89a")},
        {"PNG cut short", EncodeEntryPng(gradient(8, 8), {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}}).left(60)},
        {"picture larger than any size",
         EncodeEntryPng(gradient(kMaxEntrySide + 1, 4), {{"Thumb::URI", uri}, {"Thumb::MTime", mtime}})},
    };
    for (const Case& c : cases) {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(cache().Find(path, *state, ThumbnailSize::Normal)) << c.condition;
    }
}

TEST_F(CacheTest, FailureIsRecordedForThisProgramAndThisStateOfTheFile)
{
    const QString path = picture(QStringLiteral("broken.jpg"));
    const auto state = StateOf(path);
    EXPECT_FALSE(cache().HasFailure(path, *state));
    ASSERT_TRUE(cache().RecordFailure(path, *state));
    const QString entry = root + QStringLiteral("/fail/telvarin-1.2.3/") + EntryName(FileUri(platform::encodePath(path)));
    EXPECT_EQ(cache().FailurePath(path), entry);
    EXPECT_EQ(filesUnder(root), QStringList{entry});
    EXPECT_EQ(modeOf(entry), 0600);
    EXPECT_EQ(modeOf(root + QStringLiteral("/fail")), 0700);
    EXPECT_EQ(modeOf(root + QStringLiteral("/fail/telvarin-1.2.3")), 0700);
    const std::vector<Chunk> chunks = chunksOf(readAll(entry));
    EXPECT_EQ(textOf(chunks, "Thumb::URI"), FileUri(platform::encodePath(path)).toStdString());
    EXPECT_EQ(textOf(chunks, "Thumb::MTime"), std::to_string(state->mtime));

    EXPECT_TRUE(cache().HasFailure(path, *state));
    // A changed file is tried again; another version keeps its own record.
    EXPECT_FALSE(cache().HasFailure(path, FileState{state->mtime + 60, state->size}));
    const ThumbnailCache other({root, QStringLiteral("telvarin-1.2.4"), {}});
    EXPECT_FALSE(other.HasFailure(path, *state));
}

TEST_F(CacheTest, NothingIsWrittenForEncryptedNamesPrivateFoldersOrTheCacheItself)
{
    QDir().mkpath(root + QStringLiteral("/normal"));
    struct Case {
        const char* condition;
        QString path;
    };
    const Case refused[] = {
        {"encrypted name", pictures + QStringLiteral("foto.jpg_")},
        {"encrypted name without extension", pictures + QStringLiteral("foto_")},
        {"inside a private folder", privateFolder + QStringLiteral("/msidtf123.jpg")},
        {"deeper inside a private folder", privateFolder + QStringLiteral("/a/b/foto.jpg")},
        {"an entry of the cache", root + QStringLiteral("/normal/0123456789abcdef0123456789abcdef.png")},
        {"not absolute", QStringLiteral("foto.jpg")},
    };
    const FileState state{1'700'000'000, 1234};
    for (const Case& c : refused) {
        EXPECT_FALSE(cache().MayWrite(c.path)) << c.condition;
        QString error;
        EXPECT_FALSE(cache().Store(c.path, state, ThumbnailSize::Normal, gradient(10, 10), {}, &error)) << c.condition;
        EXPECT_FALSE(error.isEmpty()) << c.condition;
        EXPECT_FALSE(cache().RecordFailure(c.path, state)) << c.condition;
    }
    EXPECT_TRUE(filesUnder(root).isEmpty());
    // A folder whose name only begins like a private one is an ordinary folder.
    EXPECT_TRUE(cache().MayWrite(privateFolder + QStringLiteral("-fotos/foto.jpg")));
    EXPECT_TRUE(cache().MayWrite(pictures + QStringLiteral("foto.jpg")));

    // A private folder reached through a symbolic link is still private.
    const QString link = dir.path() + QStringLiteral("/link-to-run");
    ASSERT_EQ(::symlink(platform::encodePath(privateFolder).constData(), platform::encodePath(link).constData()), 0);
    EXPECT_FALSE(cache().MayWrite(link + QStringLiteral("/foto.jpg")));
}

TEST_F(CacheTest, WriteThatCannotHappenLeavesNothingBehind)
{
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    // The cache folder's place is taken by a file.
    QDir().mkpath(dir.path() + QStringLiteral("/cache"));
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(cache().Store(path, *state, ThumbnailSize::Normal, gradient(10, 10), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(filesUnder(dir.path() + QStringLiteral("/cache")), QStringList{root});
}

TEST_F(CacheTest, DefaultPrivateFoldersNameTheRunTimeAndTemporaryFolders)
{
    const QStringList folders = DefaultPrivateFolders();
    EXPECT_TRUE(folders.contains(QStringLiteral("/tmp")));
    EXPECT_TRUE(folders.contains(QStringLiteral("/var/tmp")));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        EXPECT_TRUE(folders.contains(platform::decodePath(runtime)));
    }
    const ThumbnailCache defaults({root, {}, folders});
    EXPECT_FALSE(defaults.MayWrite(QStringLiteral("/tmp/foto.jpg")));
    EXPECT_FALSE(defaults.MayWrite(QStringLiteral("/var/tmp/x/foto.jpg")));
}

// The desktop's thumbnailer, as the file managers run it; the test skips
// where it is not installed (the CI installs it).
QString thumbnailer()
{
    return QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer"));
}

TEST_F(CacheTest, EntryMadeByTheDesktopsThumbnailerIsRead)
{
    if (thumbnailer().isEmpty()) GTEST_SKIP() << "gdk-pixbuf-thumbnailer is not installed";
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    const QByteArray uri = FileUri(platform::encodePath(path));
    const QString made = dir.path() + QStringLiteral("/made.png");
    ASSERT_EQ(QProcess::execute(thumbnailer(), {QStringLiteral("-s"), QStringLiteral("128"), QString::fromLatin1(uri), made}), 0);
    // The desktop's thumbnail factory saves the thumbnailer's picture with its
    // keys as tEXt chunks ahead of the pixels: insert them behind IHDR.
    QByteArray png = readAll(made);
    ASSERT_GT(png.size(), 33);
    png.insert(33, textChunk("Thumb::URI", uri.toStdString()) +
                       textChunk("Thumb::MTime", std::to_string(state->mtime)) +
                       textChunk("Software", "GNOME::ThumbnailFactory"));
    const QString entry = cache().EntryPath(path, ThumbnailSize::Normal);
    QDir().mkpath(root + QStringLiteral("/normal"));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();

    const auto found = cache().Find(path, *state, ThumbnailSize::Normal);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(128, 85));
    // The gradient runs from black to red left to right.
    EXPECT_LT(found->pixelColor(2, 40).red(), 40);
    EXPECT_GT(found->pixelColor(125, 40).red(), 200);
}

TEST_F(CacheTest, OurEntryIsReadByTheDesktopsImageLibrary)
{
    if (thumbnailer().isEmpty()) GTEST_SKIP() << "gdk-pixbuf-thumbnailer is not installed";
    const QString path = picture(QStringLiteral("foto.jpg"));
    const auto state = StateOf(path);
    ASSERT_TRUE(cache().Store(path, *state, ThumbnailSize::Normal, gradient(128, 85), QSize(300, 200)));
    const QString entry = cache().EntryPath(path, ThumbnailSize::Normal);
    // The thumbnailer loads our entry as a picture with the same library the
    // desktop reads the keys with, and scales it.
    const QString out = dir.path() + QStringLiteral("/again.png");
    ASSERT_EQ(QProcess::execute(thumbnailer(), {QStringLiteral("-s"), QStringLiteral("64"), entry, out}), 0);
    const QImage again(out);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.size(), QSize(64, 43));
    // The keys the desktop checks: the URI and the time, as plain text.
    const std::vector<Chunk> chunks = chunksOf(readAll(entry));
    EXPECT_EQ(textOf(chunks, "Thumb::URI"), "file://" + platform::encodePath(path).toStdString());
    EXPECT_EQ(textOf(chunks, "Thumb::MTime"), std::to_string(state->mtime));
}

} // namespace
} // namespace telvarin::thumbnails
