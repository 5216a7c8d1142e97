#include "files/file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fileio/file_copy.h"
#include "fileio/file_ops.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"

namespace telvarin::files {

int RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a new hard link fails on a taken name.
    // Folders cannot be linked; for them, and where links do not exist at
    // all, look and then rename: nothing better is offered there.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        ::unlinkat(fromFolder, from, 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

int RenameNoReplace(const QString& from, const QString& to) {
    return RenameNoReplaceAt(AT_FDCWD, platform::encodePath(from).constData(), AT_FDCWD,
                             platform::encodePath(to).constData());
}

int RenameEntry(const QString& from, const QString& to) {
    if (platform::isMarkedReadOnly(from)) return EACCES;
    return RenameNoReplace(from, to);
}

int CopyNoReplace(const QString& from, const QString& to, const Progress& progress) {
    return fileops::CopyToNewName(platform::encodePath(from).toStdString(), platform::encodePath(to).toStdString(),
                                  progress);
}

int MoveNoReplace(const QString& from, const QString& to, MarkedSource marked, const Progress& progress) {
    if (marked == MarkedSource::Refuse && platform::isMarkedReadOnly(from)) return EACCES;
    const int renamed = RenameNoReplace(from, to);
    if (renamed != EXDEV) return renamed;

    // Another file system: copy, check, and only then let the source go.
    const QByteArray source = platform::encodePath(from);
    struct stat st {};
    if (::lstat(source.constData(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EXDEV;
    if (const int copied = CopyNoReplace(from, to, progress); copied != 0) return copied;
    if (::unlink(source.constData()) != 0) {
        const int err = errno;
        ::unlink(platform::encodePath(to).constData());
        return err;
    }
    try {
        fileops::SyncFolder(fileops::FolderOf(source.toStdString()));
    } catch (const fileops::FileError&) {
        // The file is at its new place already; only the flush of the old
        // folder's entry failed.
    }
    return 0;
}

int DeleteFile(const QString& path) {
    if (platform::isMarkedReadOnly(path)) return EACCES;
    const QByteArray bytes = platform::encodePath(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return ::unlink(bytes.constData()) == 0 ? 0 : errno;
}

QString SystemMessage(int errnoValue) {
    return qt_error_string(errnoValue);
}

} // namespace telvarin::files
