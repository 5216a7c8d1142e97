#include "fileio/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace telvarin::fileops {
namespace {

std::string Message(const std::string& path, int errnoValue, std::string_view detail)
{
    std::string m = path + ": ";
    if (!detail.empty()) m.append(detail).append(": ");
    return m + std::strerror(errnoValue);
}

// Existing and marked; a missing file is not in the way.
bool MarkedIfPresent(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno != ENOENT;
    return !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Longest part of the final name kept in the temporary name, so that the
// marker and random part still fit in a 255-byte name.
constexpr std::size_t kTempNameKeep = 200;

} // namespace

FileError::FileError(std::string path, int errnoValue)
    : FileError(std::move(path), errnoValue, {})
{
}

FileError::FileError(std::string path, int errnoValue, std::string_view detail)
    : std::runtime_error(Message(path, errnoValue, detail)), path_(std::move(path)), code_(errnoValue)
{
}

bool IsMarkedReadOnly(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return true;
    return !(st.st_mode & S_IWUSR);
}

bool DeleteFile(const std::string& path)
{
    if (MarkedIfPresent(path)) {
        errno = EACCES;
        return false;
    }
    return unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    if (MarkedIfPresent(from) || MarkedIfPresent(to)) {
        errno = EACCES;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const std::string& folder)
{
    const std::string dir = folder.empty() ? "." : folder;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError(dir, errno);
    const int rc = fsync(fd);
    const int err = errno;
    close(fd);
    // Some file systems cannot flush a folder; the rename is still atomic.
    if (rc != 0 && err != EINVAL && err != EROFS) throw FileError(dir, err);
}

std::string FolderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string NameOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsTemporaryName(std::string_view name)
{
    return !name.empty() && name.front() == '.' && name.find(kTempMarker) != std::string_view::npos;
}

AtomicWriter::AtomicWriter(std::string finalPath, mode_t finalMode)
    : finalPath_(std::move(finalPath)), finalMode_(finalMode & 07777)
{
    const std::string folder = FolderOf(finalPath_);
    const std::string name = NameOf(finalPath_).substr(0, kTempNameKeep);
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 8; ++i) suffix += kAlphabet[rd() % (sizeof kAlphabet - 1)];
        tempPath_ = folder + "." + name + std::string(kTempMarker) + suffix;
        // 0600 while written: a half-written file is nobody else's business.
        fd_ = open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) return;
        if (errno != EEXIST) throw FileError(finalPath_, errno, "cannot create a temporary file");
    }
    throw FileError(finalPath_, EEXIST, "cannot create a temporary file");
}

AtomicWriter::~AtomicWriter()
{
    if (!committed_) Abandon();
}

void AtomicWriter::Write(const void* data, std::size_t n)
{
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw FileError(finalPath_, errno);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void AtomicWriter::Commit()
{
    if (fsync(fd_) != 0) throw FileError(finalPath_, errno);
    if (fchmod(fd_, finalMode_) != 0) throw FileError(finalPath_, errno);
    if (close(fd_) != 0) {
        fd_ = -1;
        throw FileError(finalPath_, errno);
    }
    fd_ = -1;
    // Our own temporary file is renamed whatever mode it now has; only a
    // marked file in the way stops it.
    if (MarkedIfPresent(finalPath_)) throw FileError(finalPath_, EACCES);
    if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) throw FileError(finalPath_, errno);
    committed_ = true;
    SyncFolder(FolderOf(finalPath_));
}

void AtomicWriter::Abandon() noexcept
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
}

} // namespace telvarin::fileops
