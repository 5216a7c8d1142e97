#include "platform/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>  // shm_open, shm_unlink
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace telvarin::platform {
namespace {

QString systemError(const char* step) {
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

// Why a block may not be used; empty when it may.
QString refusal(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return systemError("fstat");
    if (st.st_uid != ::geteuid()) return QStringLiteral("the block belongs to another user (uid %1)").arg(st.st_uid);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("the block is open to other users (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

std::unique_ptr<SharedBlock> fail(int fd, const QString& why, QString* error) {
    if (fd >= 0) ::close(fd);
    if (error) *error = why;
    return nullptr;
}

} // namespace

QByteArray SharedBlock::normalised(const QByteArray& name) {
    return name.startsWith('/') ? name : '/' + name;
}

std::unique_ptr<SharedBlock> SharedBlock::createOrOpen(const QByteArray& rawName, std::size_t size, QString* error) {
    const QByteArray name = normalised(rawName);
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return fail(-1, systemError("shm_open"), error);
    struct stat st {};
    if (const QString why = refusal(fd, st); !why.isEmpty()) return fail(fd, why, error);
    if (static_cast<std::size_t>(st.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        return fail(fd, systemError("ftruncate"), error);
    return std::unique_ptr<SharedBlock>(new SharedBlock(name, fd, size));
}

std::unique_ptr<SharedBlock> SharedBlock::open(const QByteArray& rawName, QString* error) {
    const QByteArray name = normalised(rawName);
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return fail(-1, systemError("shm_open"), error);
    struct stat st {};
    if (const QString why = refusal(fd, st); !why.isEmpty()) return fail(fd, why, error);
    if (st.st_size <= 0) return fail(fd, QStringLiteral("the block is empty"), error);
    return std::unique_ptr<SharedBlock>(new SharedBlock(name, fd, static_cast<std::size_t>(st.st_size)));
}

bool SharedBlock::unlink(const QByteArray& name) {
    return ::shm_unlink(normalised(name).constData()) == 0;
}

SharedBlock::~SharedBlock() {
    if (fd_ >= 0) ::close(fd_);
}

bool SharedBlock::readAt(std::size_t offset, void* data, std::size_t n) const {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        offset += static_cast<std::size_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SharedBlock::writeAt(std::size_t offset, const void* data, std::size_t n) {
    // pwrite past the end would grow the block: the end is checked first, and
    // again by the system's size now (a client may have shrunk it).
    struct stat st {};
    if (offset > size_ || n > size_ - offset || ::fstat(fd_, &st) != 0 ||
        offset + n > static_cast<std::size_t>(st.st_size))
        return false;
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        offset += static_cast<std::size_t>(put);
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace telvarin::platform
