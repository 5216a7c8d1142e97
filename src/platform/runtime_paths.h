#pragma once
// Where the program keeps its per-user run-time objects: the instance lock, the
// hand-over socket and the private temporary folder.
//
// The folder is $XDG_RUNTIME_DIR (private to the user by the session manager).
// Without it, the shared temporary folder is used and every name gets the
// user id as a suffix so that users never meet each other's objects.

#include <QString>

namespace telvarin::platform {

// $XDG_RUNTIME_DIR when set and not empty, else the temporary folder. No
// trailing "/".
QString runtimeFolder();

// Full path of a named run-time object: runtimeFolder() + "/" + name, or, when
// falling back to the temporary folder, + "-<uid>".
QString runtimeObjectPath(const QString& name);

// The private temporary folder for decrypted files (mode 0700 when created):
// $XDG_RUNTIME_DIR/telvarin, else <temp>/telvarin-<uid>. No trailing "/".
QString privateTempFolder();

// The absolute path of the running program file ("/proc/self/exe").
QString ownProgramPath();

} // namespace telvarin::platform
