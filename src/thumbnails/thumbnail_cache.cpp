#include "thumbnails/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/container.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"
#include "thumbnails/thumbnail_png.h"

namespace telvarin::thumbnails {
namespace {

constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";
constexpr char kSizeKey[] = "Thumb::Size";
constexpr char kWidthKey[] = "Thumb::Image::Width";
constexpr char kHeightKey[] = "Thumb::Image::Height";
constexpr char kSoftwareKey[] = "Software";
constexpr char kSoftware[] = "Telvarin Graphic Viewer";
// An entry file larger than this is not read: a 1024 x 1024 RGBA picture
// stored without any compression stays below it.
constexpr qint64 kMaxEntryFileBytes = 8 * 1024 * 1024;

QString errnoText(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

std::optional<std::vector<std::uint8_t>> readSmallFile(const QString& path)
{
    const int fd = ::open(platform::encodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxEntryFileBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// Whether the keys of an entry name the file in `state`.
bool describes(const EntryPng& entry, const QByteArray& uri, const FileState& state)
{
    const auto entryUri = entry.text(kUriKey);
    const auto mtime = entry.text(kMTimeKey);
    if (!entryUri || !mtime || *entryUri != uri.toStdString()) return false;
    bool ok = false;
    if (QByteArray::fromStdString(*mtime).trimmed().toLongLong(&ok) != state.mtime || !ok) return false;
    if (const auto size = entry.text(kSizeKey)) {
        if (QByteArray::fromStdString(*size).trimmed().toLongLong(&ok) != state.size || !ok) return false;
    }
    return true;
}

// The folder's canonical form when it exists, else its text without a
// trailing "/".
QString canonicalFolder(const QString& folder)
{
    char resolved[PATH_MAX];
    if (::realpath(platform::encodePath(folder).constData(), resolved) != nullptr) return platform::decodePath(resolved);
    QString clean = folder;
    while (clean.size() > 1 && clean.endsWith(u'/')) clean.chop(1);
    return clean;
}

bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty()) return false;
    if (folder == QLatin1String("/")) return true;
    return path == folder || path.startsWith(folder + u'/');
}

// Makes `folder` and every missing folder above it, each with mode 0700.
bool makeFolders(const QString& folder, QString* error)
{
    const QByteArray bytes = platform::encodePath(folder);
    for (qsizetype i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/') continue;
        const QByteArray part = bytes.left(i);
        struct stat st {};
        if (::stat(part.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                if (error) *error = errnoText(part.constData());
                return false;
            }
            continue;
        }
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = errnoText(part.constData());
            return false;
        }
    }
    return true;
}

std::string number(qint64 value)
{
    return std::to_string(value);
}

} // namespace

std::optional<FileState> StateOf(const QString& path)
{
    struct stat st {};
    if (::stat(platform::encodePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileState{static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_size)};
}

QStringList DefaultPrivateFolders()
{
    QStringList folders;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) folders << platform::decodePath(runtime);
    const QByteArray temp = qgetenv("TMPDIR");
    if (temp.startsWith('/')) folders << platform::decodePath(temp);
    folders << QStringLiteral("/tmp") << QStringLiteral("/var/tmp") << platform::privateTempFolder();
    folders.removeDuplicates();
    return folders;
}

ThumbnailCache::ThumbnailCache(CacheConfig config) : config_(std::move(config))
{
    while (config_.root.size() > 1 && config_.root.endsWith(u'/')) config_.root.chop(1);
    if (config_.program.isEmpty()) config_.program = QStringLiteral("telvarin");
    for (const QString& f : config_.privateFolders) refusedFolders_ << canonicalFolder(f);
    // Thumbnails of the cache's own files are never made.
    refusedFolders_ << canonicalFolder(config_.root) << config_.root;
    refusedFolders_.removeDuplicates();
}

QString ThumbnailCache::EntryPath(const QString& path, ThumbnailSize size) const
{
    return config_.root + u'/' + QLatin1String(FolderName(size)) + u'/' +
           EntryName(FileUri(platform::encodePath(path)));
}

QString ThumbnailCache::FailurePath(const QString& path) const
{
    return config_.root + QStringLiteral("/fail/") + config_.program + u'/' +
           EntryName(FileUri(platform::encodePath(path)));
}

std::optional<QImage> ThumbnailCache::Find(const QString& path, const FileState& state, ThumbnailSize size) const
{
    const QByteArray uri = FileUri(platform::encodePath(path));
    const QString name = EntryName(uri);
    for (ThumbnailSize s : kAllSizes) {
        if (Pixels(s) < Pixels(size)) continue;
        const auto bytes = readSmallFile(config_.root + u'/' + QLatin1String(FolderName(s)) + u'/' + name);
        if (!bytes) continue;
        auto entry = DecodeEntryPng(*bytes, kMaxEntrySide);
        if (!entry || entry->image.isNull() || !describes(*entry, uri, state)) continue;
        return std::move(entry->image);
    }
    return std::nullopt;
}

bool ThumbnailCache::HasFailure(const QString& path, const FileState& state) const
{
    const auto bytes = readSmallFile(FailurePath(path));
    if (!bytes) return false;
    const auto entry = DecodeEntryPng(*bytes, kMaxEntrySide, false);
    return entry && describes(*entry, FileUri(platform::encodePath(path)), state);
}

bool ThumbnailCache::MayWrite(const QString& path) const
{
    const QByteArray bytes = platform::encodePath(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash < 0) return false;  // not an absolute path: no URI names it
    const QByteArray name = bytes.mid(slash + 1);
    if (crypto::IsEncryptedName(std::string_view(name.constData(), static_cast<std::size_t>(name.size()))))
        return false;
    const QString folder = slash == 0 ? QStringLiteral("/") : platform::decodePath(bytes.left(slash));
    const QString canonical = canonicalFolder(folder);
    for (const QString& refused : refusedFolders_)
        if (isInside(canonical, refused) || isInside(folder, refused)) return false;
    return true;
}

bool ThumbnailCache::write(const QString& folder, const QString& name, const QByteArray& png, QString* error) const
{
    if (png.isEmpty()) {
        if (error) *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    if (!makeFolders(folder, error)) return false;
    QByteArray temp = platform::encodePath(folder + QStringLiteral("/.") + name) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errnoText("mkstemp");
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; ok && done < png.size();) {
        const ssize_t n = ::write(fd, png.constData() + done, static_cast<std::size_t>(png.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    if (!ok && error) *error = errnoText("write");
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = errnoText("close");
    }
    if (ok && ::rename(temp.constData(), platform::encodePath(folder + u'/' + name).constData()) != 0) {
        ok = false;
        if (error) *error = errnoText("rename");
    }
    if (!ok) ::unlink(temp.constData());
    return ok;
}

bool ThumbnailCache::Store(const QString& path, const FileState& state, ThumbnailSize size, const QImage& thumbnail,
                           QSize natural, QString* error) const
{
    if (!MayWrite(path)) {
        if (error) *error = QStringLiteral("no entry is kept for this file");
        return false;
    }
    if (thumbnail.isNull() || thumbnail.width() > Pixels(size) || thumbnail.height() > Pixels(size)) {
        if (error) *error = QStringLiteral("the picture does not fit its size folder");
        return false;
    }
    PngTexts texts{{kUriKey, FileUri(platform::encodePath(path)).toStdString()},
                   {kMTimeKey, number(state.mtime)},
                   {kSizeKey, number(state.size)}};
    if (!natural.isEmpty()) {
        texts.emplace_back(kWidthKey, number(natural.width()));
        texts.emplace_back(kHeightKey, number(natural.height()));
    }
    texts.emplace_back(kSoftwareKey, kSoftware);
    const QString name = EntryName(FileUri(platform::encodePath(path)));
    return write(config_.root + u'/' + QLatin1String(FolderName(size)), name, EncodeEntryPng(thumbnail, texts), error);
}

bool ThumbnailCache::RecordFailure(const QString& path, const FileState& state, QString* error) const
{
    if (!MayWrite(path)) {
        if (error) *error = QStringLiteral("no entry is kept for this file");
        return false;
    }
    // The picture of a failure entry means nothing; one transparent pixel.
    QImage pixel(1, 1, QImage::Format_RGBA8888);
    pixel.fill(Qt::transparent);
    const PngTexts texts{{kUriKey, FileUri(platform::encodePath(path)).toStdString()},
                         {kMTimeKey, number(state.mtime)},
                         {kSoftwareKey, kSoftware}};
    const QString file = FailurePath(path);
    const qsizetype slash = file.lastIndexOf(u'/');
    return write(file.left(slash), file.mid(slash + 1), EncodeEntryPng(pixel, texts), error);
}

} // namespace telvarin::thumbnails
