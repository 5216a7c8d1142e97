#include "fileio/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <system_error>
#include <thread>
#include <cstdio>
#include <cstring>
#include <random>

namespace telvarin::fileops {
namespace {

std::string Message(const std::string& path, int errnoValue, std::string_view detail)
{
    std::string m = path + ": ";
    if (errnoValue == 0) return m.append(detail);
    if (!detail.empty()) m.append(detail).append(": ");
    return m + std::strerror(errnoValue);
}

// Renames without replacing: EEXIST when the name is taken, decided by the
// file system in the same step as the rename.
int RenameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a new hard link fails on a taken name.
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    if (errno == EEXIST) return -1;
    // Nor hard links (FAT and the like): look, then rename. Another process
    // could still slip a file in between; nothing better is offered there.
    struct stat st {};
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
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

bool IsMarked(mode_t mode) noexcept { return !(mode & S_IWUSR); }

bool IsMarkedReadOnly(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return true;
    return IsMarked(st.st_mode);
}

bool MarkedFileInTheWay(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno != ENOENT;
    return !S_ISLNK(st.st_mode) && IsMarked(st.st_mode);
}

const char* KindOf(mode_t mode) noexcept
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a file";
    }
}

FileError NotRegularFile(const std::string& path, mode_t mode)
{
    return FileError(path, 0, std::string("not a regular file but ") + KindOf(mode));
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DeleteFile(const std::string& path)
{
    if (MarkedFileInTheWay(path)) {
        errno = EACCES;
        return false;
    }
    return unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    if (MarkedFileInTheWay(from) || MarkedFileInTheWay(to)) {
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

std::size_t RemoveLeftovers(const std::string& folder, std::int64_t before)
{
    const int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    const uid_t me = geteuid();
    std::size_t removed = 0;
    while (const dirent* e = readdir(dir)) {
        if (!IsTemporaryName(e->d_name)) continue;
        struct stat st {};
        if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me || st.st_mtime >= before) continue;
        if (unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

namespace {

// RemoveLeftovers for a folder about to be written into, at most once an
// hour per folder in this process: a folder of many files written one after
// another is read once, not once per file.
void TidyFolder(const std::string& folder)
{
    constexpr auto kAgain = std::chrono::hours(1);
    constexpr std::size_t kRemembered = 1024;
    static std::mutex mutex;
    static std::unordered_map<std::string, std::chrono::steady_clock::time_point> tidied;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = tidied.find(folder); it != tidied.end() && now - it->second < kAgain) return;
        if (tidied.size() >= kRemembered) tidied.clear();
        tidied[folder] = now;
    }
    const auto wall = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    RemoveLeftovers(folder, static_cast<std::int64_t>(wall) - kLeftoverAgeSeconds);
}

} // namespace

std::string AtomicWriter::RandomTemporaryPath() const
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kAlphabet[rd() % (sizeof kAlphabet - 1)];
    return FolderOf(finalPath_) + "." + NameOf(finalPath_).substr(0, kTempNameKeep) + std::string(kTempMarker) + suffix;
}

AtomicWriter::AtomicWriter(std::string finalPath, mode_t finalMode, std::optional<Ownership> owner)
    : finalPath_(std::move(finalPath)), finalMode_(finalMode & 07777), owner_(owner)
{
    // Unnamed first: until Commit links it into the folder, nothing of it
    // has a name, so a process killed meanwhile leaves nothing behind (not
    // even a hidden temporary file holding what was not yet checked). It is
    // named later through /proc/self/fd, which needs no privilege.
    const std::string folder = FolderOf(finalPath_);
    TidyFolder(folder);
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        struct stat st {};
        if (stat(ProcPath(fd_).c_str(), &st) == 0) return;
        close(fd_); // no /proc to name it by: a named temporary file instead
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        throw FileError(finalPath_, errno, "cannot create a temporary file");
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = RandomTemporaryPath();
        // 0600 while written: a half-written file is nobody else's business.
        fd_ = open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) return;
        if (errno != EEXIST) throw FileError(finalPath_, errno, "cannot create a temporary file");
    }
    throw FileError(finalPath_, EEXIST, "cannot create a temporary file");
}

std::string AtomicWriter::ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool AtomicWriter::LinkUnnamedAs(const std::string& path) const
{
    return linkat(AT_FDCWD, ProcPath(fd_).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void AtomicWriter::NameUnnamed(InTheWay inTheWay)
{
    if (inTheWay == InTheWay::Refuse) {
        // A new link fails on a taken name: the check and the naming are one step.
        if (!LinkUnnamedAs(finalPath_)) throw FileError(finalPath_, errno);
        committed_ = true;
        return;
    }
    // Linked under a hidden name first, then renamed over whatever has the
    // final name, so that the replacing is one step too.
    for (int attempt = 0;; ++attempt) {
        tempPath_ = RandomTemporaryPath();
        if (LinkUnnamedAs(tempPath_)) break;
        const int err = errno;
        tempPath_.clear();
        if (err != EEXIST || attempt == 100) throw FileError(finalPath_, err, "cannot name the new file");
    }
    if (rename(tempPath_.c_str(), finalPath_.c_str()) != 0) throw FileError(finalPath_, errno);
    committed_ = true;
}

// Flushes a file being written (fdatasync) on its own thread whenever asked,
// so that the writer never waits for it. The first error is kept for the
// writer: once a flush has reported it, no later flush would.
class AtomicWriter::Flusher {
public:
    explicit Flusher(int fd)
        : fd_(fd), thread_([this] { Run(); })
    {
    }

    ~Flusher() { Stop(); }

    void Ask()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }

    // Waits for a flush under way; 0, or the errno of the first failure.
    int Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            asked_ = false;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        return error_;
    }

    int Error()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) return;
            asked_ = false;
            lock.unlock();
            const int rc = fdatasync(fd_);
            const int err = rc == 0 ? 0 : errno;
            lock.lock();
            if (err != 0 && error_ == 0) error_ = err;
        }
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
    bool stop_ = false;
    int error_ = 0;
    std::thread thread_; // last: started once the rest is ready
};

AtomicWriter::~AtomicWriter()
{
    if (!committed_) Abandon();
}

void AtomicWriter::StopFlusher(bool raise)
{
    if (!flusher_) return;
    const int err = flusher_->Stop();
    flusher_.reset();
    if (raise && err != 0) throw FileError(finalPath_, err);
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
        written_ += static_cast<uint64_t>(w);
    }
    StartWriteback();
}

void AtomicWriter::StartWriteback()
{
    if (!writeback_) return;
    auto syncRange = [&](uint64_t offset, unsigned flags) {
        if (sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(kWritebackStep), flags) == 0)
            return true;
        // Nothing to start early on this file system: the flush in Commit()
        // writes it all.
        if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EOPNOTSUPP) {
            writeback_ = false;
            return false;
        }
        // A failed writeback must stop the file here: once this call has
        // reported it, the final fsync would not report it again.
        throw FileError(finalPath_, errno);
    };
    while (written_ - queued_ >= kWritebackStep) {
        if (!syncRange(queued_, SYNC_FILE_RANGE_WRITE)) return;
        queued_ += kWritebackStep;
    }
    while (queued_ - settled_ > kWritebackWindow) {
        if (!syncRange(settled_, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER))
            return;
        // Written and clean: its pages are given back at once instead of
        // crowding out whatever else is cached, and the next steps' pages are
        // taken from them rather than from memory nobody has touched lately,
        // which halves the system time of writing here.
        posix_fadvise(fd_, static_cast<off_t>(settled_), static_cast<off_t>(kWritebackStep), POSIX_FADV_DONTNEED);
        settled_ += kWritebackStep;
    }
    if (written_ - flushAsked_ < kFlushStep) return;
    flushAsked_ = written_;
    if (!flusher_) {
        try {
            flusher_ = std::make_unique<Flusher>(fd_);
        } catch (const std::system_error&) {
            return; // no thread to spare now: the flush in Commit() does the rest
        }
    }
    if (const int err = flusher_->Error()) throw FileError(finalPath_, err);
    flusher_->Ask();
}

void AtomicWriter::Commit(InTheWay inTheWay)
{
    try {
        Finish(inTheWay);
    } catch (...) {
        Abandon(); // removes the temporary file unless it already has its name
        throw;
    }
}

void AtomicWriter::Finish(InTheWay inTheWay)
{
    StopFlusher(true);
    mode_t mode = finalMode_;
    // Owner before mode: a change of owner may clear the set-id bits.
    if (owner_ && fchown(fd_, owner_->uid, owner_->gid) != 0) {
        // EPERM: not ours to give away; EINVAL: an id this system (or user
        // namespace) cannot hold.
        if (errno != EPERM && errno != EINVAL) throw FileError(finalPath_, errno);
        // Not allowed to give the file away: keep at least its group if we
        // may, else the writer's group gets no more than everybody else.
        if (fchown(fd_, uid_t(-1), owner_->gid) != 0) mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
    }
    if (fchmod(fd_, mode) != 0) throw FileError(finalPath_, errno);
    // Flushed after the owner and mode are set, so that they reach the disk
    // with the data: a later change would wait for the system's own writeback,
    // and a crash before it (on a file system without a journal) would leave
    // the new name with the temporary file's owner and mode.
    if (fsync(fd_) != 0) throw FileError(finalPath_, errno);
    // Our own temporary file is renamed whatever mode it now has; only a
    // marked file in the way stops it.
    if (MarkedFileInTheWay(finalPath_)) throw FileError(finalPath_, EACCES);
    if (tempPath_.empty()) NameUnnamed(inTheWay);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && !committed_) throw FileError(finalPath_, errno);
    if (!committed_) {
        const int rc = inTheWay == InTheWay::Refuse ? RenameNoReplace(tempPath_.c_str(), finalPath_.c_str())
                                                    : rename(tempPath_.c_str(), finalPath_.c_str());
        if (rc != 0) throw FileError(finalPath_, errno);
        committed_ = true;
    }
    SyncFolder(FolderOf(finalPath_));
}

void AtomicWriter::Abandon() noexcept
{
    StopFlusher(false);
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
}

} // namespace telvarin::fileops
