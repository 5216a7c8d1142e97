#pragma once
// Running the anchor programs of the benchmarks (djpeg, jpegtran, ls, ...)
// as child processes: started without a shell, their output thrown away
// unless a descriptor is given, and the processor time they used read back,
// comparable to the in-process figures when other work shares the machine.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace telvarin::bench {

// Starts argv (argv[0] searched in PATH) with stdin from `in` and stdout to
// `out`; -1 leaves stdin inherited and sends stdout to /dev/null. Returns the
// process id, or -1 when it could not be started.
inline pid_t SpawnChild(const std::vector<std::string>& argv, int in = -1, int out = -1, char** envp = environ) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct ChildEnd {
    int exitCode = -1;      // -1: not started, or ended by a signal
    double cpuSeconds = 0;  // user + system time of the child
};

inline ChildEnd WaitChild(pid_t pid) {
    ChildEnd end;
    if (pid < 0) return end;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return end;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    end.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    return end;
}

// Runs argv to its end with its output thrown away.
inline ChildEnd RunChild(const std::vector<std::string>& argv, char** envp = environ) {
    return WaitChild(SpawnChild(argv, -1, -1, envp));
}

} // namespace telvarin::bench
