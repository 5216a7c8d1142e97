#include "files/file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "fileio/file_ops.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"

namespace telvarin::files {
namespace {

// One chunk of a copy: large enough that the system calls cost nothing next
// to the data, small enough that progress moves on a slow disk.
constexpr std::size_t kChunk = std::size_t{8} << 20;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool sameContentState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Copies `size` bytes from `in` to `out`, in the kernel where it can (a
// reflink or an in-kernel copy), else through a buffer. Returns the bytes
// copied; throws FileError on a failed write.
qint64 copyBytes(int in, int out, qint64 size, const std::string& target, const Progress& progress) {
    qint64 done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (n < 0 && done == 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
                // Between file systems, or one that cannot: the plain way.
                kernelCopy = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fileops::FileError(target, errno);
        } else {
            if (buffer.empty()) buffer.resize(kChunk);
            n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fileops::FileError(target, errno, "reading the source");
            const char* p = buffer.data();
            for (ssize_t left = n; left > 0;) {
                const ssize_t w = ::write(out, p, static_cast<std::size_t>(left));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) throw fileops::FileError(target, errno);
                p += w;
                left -= w;
            }
        }
        if (n == 0) break;
        done += n;
        if (progress) progress(done, size);
    }
    return done;
}

} // namespace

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
    // Non-blocking open: a FIFO among the files must not hang the viewer.
    const Fd in(::open(platform::encodePath(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return errno;
    struct stat before {};
    if (::fstat(in.get(), &before) != 0) return errno;
    if (S_ISDIR(before.st_mode)) return EISDIR;
    if (!S_ISREG(before.st_mode)) return EINVAL;
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    const std::string target = platform::encodePath(to).toStdString();
    // A taken name fails at once, without copying anything; the final rename
    // still decides for certain.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    try {
        fileops::AtomicWriter writer(target, before.st_mode & 0777);
        const qint64 copied = copyBytes(in.get(), writer.fd(), before.st_size, target, progress);
        struct stat after {};
        if (::fstat(in.get(), &after) != 0) return errno;
        // Written while we read: the copy would be neither the old file nor the new.
        if (!sameContentState(before, after)) return EAGAIN;
        if (copied != before.st_size) return EIO;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        if (::futimens(writer.fd(), times) != 0) return errno;
        writer.Commit(fileops::InTheWay::Refuse);
    } catch (const fileops::FileError& e) {
        return e.code() != 0 ? e.code() : EIO;
    }
    return 0;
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
