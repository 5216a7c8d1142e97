#include "platform/file_attributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

constexpr mode_t kAllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

bool isFolder(const QString& path)
{
    struct stat st {};
    return ::stat(encodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExistingFile(const QString& path)
{
    struct stat st {};
    return ::stat(encodePath(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(encodePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(encodePath(path).constData(), &st) == 0;
}

bool isMarkedReadOnly(const QString& path)
{
    struct stat st {};
    if (::stat(encodePath(path).constData(), &st) != 0) return true;
    return (st.st_mode & S_IWUSR) == 0;
}

bool setReadOnlyMark(const QString& path, bool marked)
{
    const QByteArray bytes = encodePath(path);
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0) return false;
    const mode_t bits = st.st_mode & 07777;
    const mode_t wanted = marked ? (bits & ~kAllWriteBits) : (bits | S_IWUSR);
    if (wanted == bits) return true;
    return ::chmod(bytes.constData(), wanted) == 0;
}

bool forEachDirectoryEntry(const QString& folder,
                           const std::function<void(const DirectoryEntry&)>& visit)
{
    const QByteArray path = encodePath(folder);
    DIR* dir = ::opendir(path.isEmpty() ? "" : path.constData());
    if (dir == nullptr) return false;
    // Entries whose type readdir does not give are looked up relative to the
    // open folder, which saves building a full path for each.
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool folderEntry = false;
        switch (e->d_type) {
        case DT_DIR:
            folderEntry = true;
            break;
        case DT_UNKNOWN:
        case DT_LNK: {
            struct stat st {};
            folderEntry = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            break;
        }
        default:
            break;
        }
        visit(DirectoryEntry{std::string_view(name, std::strlen(name)), folderEntry});
    }
    ::closedir(dir);
    return true;
}

} // namespace telvarin::platform
