#pragma once
// Where the program keeps its per-user run-time objects: the instance lock, the
// hand-over socket, and its private folder (decrypted videos, the request
// service).
//
// The run-time folder is $XDG_RUNTIME_DIR when it passes checkPrivateFolder
// (the session manager makes it the user's own, mode 0700); otherwise the
// temporary folder, where every name gets the user id as a suffix so that
// users never meet each other's objects.
//
// A folder another user can create first (anything under /tmp) is never
// trusted as it is found: privateFolder() creates its folder with mode 0700
// and checks it with lstat before every use.

#include <QString>

#include <optional>
#include <sys/types.h>

namespace telvarin::platform {

// Why `path` cannot serve as a private folder of user `uid`, or nothing when
// it can: it must be a directory itself (not a symbolic link), owned by `uid`,
// with no group or other permission bits.
std::optional<QString> checkPrivateFolder(const QString& path, uid_t uid);

// $XDG_RUNTIME_DIR when set, not empty and private (checkPrivateFolder), else
// the temporary folder. No trailing "/".
QString runtimeFolder();

// Full path of a named run-time object: runtimeFolder() + "/" + name, or, when
// falling back to the temporary folder, + "-<uid>".
QString runtimeObjectPath(const QString& name);

// The private folder's path: <runtime folder>/telvarin, or <temp>/telvarin-<uid>
// in the fallback. No trailing "/". Nothing is created or checked here.
QString privateTempFolder();

// Creates the private folder when missing (mode 0700) and checks it as
// checkPrivateFolder does, every time it is called. Returns its path, or
// nothing with the reason in *error: a folder made by someone else, or open to
// the group or others, is refused and left as it is.
std::optional<QString> privateFolder(QString* error = nullptr);

// The absolute path of the running program file ("/proc/self/exe").
QString ownProgramPath();

} // namespace telvarin::platform
