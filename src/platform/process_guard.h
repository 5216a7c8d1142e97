#pragma once
// Keeps the program's memory to itself: it holds the password and the plain
// bytes of decrypted pictures and videos, which a core file would write to
// disk and a debugger of the same user could read.
//
//   forbidCoreDumps()     the core size limit set to 0 (soft and hard): the
//                         first thing main() does, so that a crash at any
//                         moment writes no core file;
//   keepMemoryPrivate()   the process made non-dumpable (PR_SET_DUMPABLE 0):
//                         no core file whatever the limit or the system's
//                         core handler, no ptrace by the same user, and its
//                         /proc files (mem, maps, environ, exe) closed to
//                         other processes. Done before anything secret
//                         exists.
//
// Being non-dumpable also hides the program file (/proc/<pid>/exe) from
// another start of the program: handover_channel.h knows the running copy by
// its instance lock instead.
//
// Both return false when the system refused; the program runs on regardless.

namespace telvarin::platform {

bool forbidCoreDumps();
bool keepMemoryPrivate();
// Whether the process is dumpable now (tests, diagnostics).
bool dumpable();

} // namespace telvarin::platform
