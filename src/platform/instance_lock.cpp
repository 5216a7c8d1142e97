#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"

namespace telvarin::platform {

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::State InstanceLock::tryAcquire(const QString& path) {
    release();
    const QByteArray p = encodePath(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return State::Unavailable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return State::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? State::HeldByOther : State::Unavailable;
    }
    fd_ = fd;
    return State::Acquired;
}

qint64 InstanceLock::holderOf(const QString& path) {
    struct stat st {};
    if (::stat(encodePath(path).constData(), &st) != 0) return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131090 0 EOF": the pid, then
    // major:minor:inode of the file. Blocked waiters' lines hold "->".
    FILE* f = std::fopen("/proc/locks", "re");
    if (!f) return 0;
    qint64 holder = 0;
    char line[256];
    while (holder == 0 && std::fgets(line, sizeof line, f)) {
        char kind[16] = {};
        long long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::strstr(line, "->")) continue;
        if (std::sscanf(line, "%*s %15s %*s %*s %lld %x:%x:%llu", kind, &pid, &major, &minor, &inode) != 5) continue;
        // The inode alone: on layered file systems the device listed need not
        // be the one stat reports.
        if (std::strcmp(kind, "FLOCK") == 0 && inode == st.st_ino) holder = pid;
    }
    std::fclose(f);
    return holder;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor drops the flock
        fd_ = -1;
    }
}

} // namespace telvarin::platform
