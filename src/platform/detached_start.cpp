#include "platform/detached_start.h"

#include <spawn.h>
#include <sys/types.h>

#include "platform/native_path.h"

extern char** environ;

namespace telvarin::platform {

bool startDetached(const QString& program, const std::vector<QByteArray>& arguments) {
    const QByteArray path = encodePath(program);
    std::vector<QByteArray> owned = {path};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return false;
    // Its own session: the new start is nobody's child in a terminal's job.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.constData(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

} // namespace telvarin::platform
