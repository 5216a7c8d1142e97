#include "fileio/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fileio/file_ops.h"

namespace telvarin::fileops {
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

// Copies from `in` to `out` until the end, in the kernel where it can (a
// reflink or an in-kernel copy), else through a buffer. Returns the bytes
// copied; throws FileError on a failed read or write.
std::int64_t copyBytes(int in, int out, std::int64_t size, const std::string& target, const CopyProgress& progress) {
    std::int64_t done = 0;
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
            if (n < 0) throw FileError(target, errno);
        } else {
            if (buffer.empty()) buffer.resize(kChunk);
            n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw FileError(target, errno, "reading the source");
            const char* p = buffer.data();
            for (ssize_t left = n; left > 0;) {
                const ssize_t w = ::write(out, p, static_cast<std::size_t>(left));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) throw FileError(target, errno);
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

int CopyToNewName(const std::string& from, const std::string& to, const CopyProgress& progress) {
    // Non-blocking open: a FIFO among the files must not hang the caller.
    const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) return errno;
    struct stat before {};
    if (::fstat(in.get(), &before) != 0) return errno;
    if (S_ISDIR(before.st_mode)) return EISDIR;
    if (!S_ISREG(before.st_mode)) return EINVAL;
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    // A taken name fails at once, without copying anything; the final rename
    // still decides for certain.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    try {
        AtomicWriter writer(to, before.st_mode & 0777);
        const std::int64_t copied = copyBytes(in.get(), writer.fd(), before.st_size, to, progress);
        struct stat after {};
        if (::fstat(in.get(), &after) != 0) return errno;
        // Written while we read: the copy would be neither the old file nor the new.
        if (!sameContentState(before, after)) return EAGAIN;
        if (copied != before.st_size) return EIO;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        if (::futimens(writer.fd(), times) != 0) return errno;
        writer.Commit(InTheWay::Refuse);
    } catch (const FileError& e) {
        return e.code() != 0 ? e.code() : EIO;
    }
    return 0;
}

} // namespace telvarin::fileops
