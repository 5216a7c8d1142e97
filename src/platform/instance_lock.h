#pragma once
// The single-instance lock: an exclusive flock on a file in the user's run-time
// folder ("QWX-Mutex"), held for the life of the process. The kernel drops it
// when the process ends in any way, so a crashed instance never blocks the next.

#include <QString>

namespace telvarin::platform {

class InstanceLock {
public:
    enum class State {
        Acquired,     // this process is the first instance
        HeldByOther,  // another process holds the lock
        Unavailable,  // the lock file cannot be opened or is not ours
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock without waiting. The file is created with mode
    // 0600 when missing; a file owned by another user, or a symbolic link, is
    // refused (Unavailable) so that nobody else can hold our lock for us.
    State tryAcquire(const QString& path);

    // Gives the lock up (also done by the destructor).
    void release();

    // The process that holds the flock on the file at `path` (from
    // /proc/locks), or 0 when none does or it cannot be told.
    static qint64 holderOf(const QString& path);

private:
    int fd_ = -1;
};

} // namespace telvarin::platform
