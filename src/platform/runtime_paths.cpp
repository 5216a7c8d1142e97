#include "platform/runtime_paths.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>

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

QString uidSuffix() {
    return QLatin1Char('-') + QString::number(::geteuid());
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
    return trimmedFolder(QDir::tempPath());
}

QString runtimeObjectPath(const QString& name) {
    if (const auto dir = xdgRuntimeDir()) return *dir + QLatin1Char('/') + name;
    return runtimeFolder() + QLatin1Char('/') + name + uidSuffix();
}

QString privateTempFolder() {
    if (const auto dir = xdgRuntimeDir()) return *dir + QStringLiteral("/telvarin");
    return runtimeFolder() + QStringLiteral("/telvarin") + uidSuffix();
}

std::optional<QString> privateFolder(QString* error) {
    const QString path = privateTempFolder();
    const QByteArray bytes = encodePath(path);
    // mkdir never follows a link at the last component and fails on anything
    // already there; what is there is judged by the check below.
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = QStringLiteral("%1: %2").arg(displayText(path), QString::fromLocal8Bit(std::strerror(errno)));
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
