#include "platform/runtime_paths.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

QString trimmedFolder(QString dir) {
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

// $XDG_RUNTIME_DIR when it is usable; checked at every call, so that a folder
// that changes hands is noticed.
std::optional<QString> xdgRuntimeDir() {
    const QByteArray raw = qgetenv("XDG_RUNTIME_DIR");
    if (raw.isEmpty()) return std::nullopt;
    const QString dir = trimmedFolder(decodePath(raw));
    if (checkPrivateFolder(dir, ::geteuid())) return std::nullopt;
    return dir;
}

QString systemError(const QString& path) {
    return QStringLiteral("%1: %2").arg(displayText(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache, the home folder taken from $HOME or, without it, the password
// database.
QString cacheFolder() {
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    if (xdg.startsWith('/')) return trimmedFolder(decodePath(xdg));
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return trimmedFolder(decodePath(home)) + QStringLiteral("/.cache");
}

// This machine's name as a safe file-name part.
QString hostPart() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return QStringLiteral("localhost");
    QString host = QString::fromLatin1(buf);
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_') c = u'_';
    return host;
}

QString fallbackFolder() {
    return cacheFolder() + QStringLiteral("/telvarin-") + hostPart();
}

// mkdir -p with mode 0700 for every folder it makes; an existing one is left
// as it is (it is judged by the caller's check).
bool makeFolders(const QString& path, QString* error) {
    const QByteArray bytes = encodePath(path);
    for (qsizetype i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/') continue;
        const QByteArray part = bytes.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = systemError(decodePath(part));
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<QString> checkPrivateFolder(const QString& path, uid_t uid) {
    struct stat st {};
    if (::lstat(encodePath(path).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(displayText(path), QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(displayText(path));
    if (st.st_uid != uid)
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(displayText(path)).arg(st.st_uid);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(displayText(path))
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

QString runtimeFolder() {
    if (const auto dir = xdgRuntimeDir()) return *dir;
    return fallbackFolder();
}

std::optional<QString> ensureRuntimeFolder(QString* error) {
    if (const auto dir = xdgRuntimeDir()) return dir;
    const QString folder = fallbackFolder();
    if (!makeFolders(folder, error)) return std::nullopt;
    if (const auto why = checkPrivateFolder(folder, ::geteuid())) {
        if (error) *error = *why;
        return std::nullopt;
    }
    return folder;
}

QString runtimeObjectPath(const QString& name) {
    return runtimeFolder() + QLatin1Char('/') + name;
}

QString privateTempFolder() {
    return runtimeFolder() + QStringLiteral("/telvarin");
}

std::optional<QString> privateFolder(QString* error) {
    if (!ensureRuntimeFolder(error)) return std::nullopt;
    const QString path = privateTempFolder();
    const QByteArray bytes = encodePath(path);
    // mkdir never follows a link at the last component and fails on anything
    // already there; what is there is judged by the check below.
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = systemError(path);
        return std::nullopt;
    }
    if (const auto why = checkPrivateFolder(path, ::geteuid())) {
        if (error) *error = *why;
        return std::nullopt;
    }
    return path;
}

QString ownProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return decodePath(QByteArrayView(buf, n));
    // /proc not mounted: the best the toolkit knows.
    return QCoreApplication::applicationFilePath();
}

} // namespace telvarin::platform
