#include "platform/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace telvarin::platform {

std::uint64_t bootTickMs() {
    timespec ts {};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

QString extensionOf(const QString& name) {
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > slash ? name.mid(dot) : QString();
}

QString TempNameFor(const QString& prefix, const QString& source, std::uint64_t tick) {
    return prefix + QString::number(tick) + extensionOf(source);
}

QString FreeTempNameFor(const QString& prefix, const QString& source, QString (*transform)(const QString&)) {
    std::uint64_t tick = bootTickMs();
    for (;;) {
        QString name = TempNameFor(prefix, source, tick);
        if (transform) name = transform(name);
        struct stat st {};
        if (::lstat(encodePath(name).constData(), &st) != 0 && errno == ENOENT) return name;
        ++tick;
    }
}

int createPrivateFile(const QString& path) {
    return ::open(encodePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool SweepTempFiles(const QString& prefix, const QStringList& spared) {
    const qsizetype slash = prefix.lastIndexOf(u'/');
    if (slash < 0) return false;
    const QString folder = prefix.left(slash);
    const QByteArray base = encodePath(prefix.mid(slash + 1));
    if (base.isEmpty() || base.startsWith('.')) return false;
    // A folder that is not our private one holds nothing of ours.
    if (checkPrivateFolder(folder.isEmpty() ? QStringLiteral("/") : folder, ::geteuid())) return false;

    const QByteArray folderBytes = encodePath(folder);
    const int dirFd = ::open(folderBytes.isEmpty() ? "/" : folderBytes.constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return false;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool left = false;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.') || !name.startsWith(base)) continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const QString path = folder + u'/' + decodePath(name);
        if (spared.contains(path) || ::unlinkat(dirFd, e->d_name, 0) != 0) left = true;
    }
    ::closedir(dir);
    return left;
}

} // namespace telvarin::platform
