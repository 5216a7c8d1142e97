// A process of its own for the tests of what only a whole process shows:
//   platform_process_helper stuck <fifo> <marker>
//       catches termination signals with the watchdog (grace 300 ms, its last
//       words create <marker>), says "ready", then opens <fifo> for reading
//       on its main thread: an open that waits for a writer that never comes.
//   platform_process_helper crash guarded|unguarded
//       keeps its memory private (guarded) or not, writes whether it is
//       dumpable ("dumpable 0" or "dumpable 1"), waits for a line on its
//       input, then crashes with SIGSEGV.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/process_guard.h"
#include "platform/termination_signals.h"

using namespace telvarin::platform;

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "stuck") == 0) {
        installTerminationHandlers();
        const char* marker = argv[3];
        startTerminationWatchdog(
            [marker] {
                const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                if (fd >= 0) ::close(fd);
            },
            300);
        std::printf("ready\n");
        std::fflush(stdout);
        const int fd = ::open(argv[2], O_RDONLY);  // no writer: waits for ever
        if (fd >= 0) ::close(fd);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "crash") == 0) {
        if (std::strcmp(argv[2], "guarded") == 0) {
            forbidCoreDumps();
            keepMemoryPrivate();
        }
        std::printf("dumpable %d\n", dumpable() ? 1 : 0);
        std::fflush(stdout);
        char line[16];
        if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
        std::raise(SIGSEGV);
        return 1;
    }
    std::fprintf(stderr, "usage: platform_process_helper stuck FIFO MARKER | crash guarded|unguarded\n");
    return 2;
}
