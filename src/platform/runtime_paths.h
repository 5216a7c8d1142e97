#pragma once
// Where the program keeps its per-user run-time objects: the instance lock, the
// hand-over socket, and its private folder (decrypted videos, the request
// service).
//
// The run-time folder is $XDG_RUNTIME_DIR when it passes checkPrivateFolder
// (the session manager makes it the user's own, mode 0700). Otherwise it is a
// folder in the user's own cache folder ($XDG_CACHE_HOME, default
// ~/.cache): "telvarin-<host name>", made with mode 0700 and checked like the
// private folder. Nobody else can create names there first, as anyone can
// under /tmp; the host name keeps two machines that share a home folder from
// meeting each other's lock and socket.
//
// Nothing is trusted as it is found: ensureRuntimeFolder() and
// privateFolder() create their folders with mode 0700 and check them with
// lstat before every use.

#include <QString>

#include <optional>
#include <sys/types.h>

namespace telvarin::platform {

// Why `path` cannot serve as a private folder of user `uid`, or nothing when
// it can: it must be a directory itself (not a symbolic link), owned by `uid`,
// with no group or other permission bits.
std::optional<QString> checkPrivateFolder(const QString& path, uid_t uid);

// $XDG_RUNTIME_DIR when set, not empty and private (checkPrivateFolder), else
// the fallback folder in the user's cache folder. No trailing "/". Nothing is
// created or checked here.
QString runtimeFolder();

// runtimeFolder(), created when it is the fallback and missing (mode 0700,
// and 0700 for any missing folder above it), then checked as
// checkPrivateFolder does. Nothing, with the reason in *error, when it is
// refused: it is left as it is.
std::optional<QString> ensureRuntimeFolder(QString* error = nullptr);

// Full path of a named run-time object: runtimeFolder() + "/" + name.
QString runtimeObjectPath(const QString& name);

// The private folder's path: <runtime folder>/telvarin. No trailing "/".
// Nothing is created or checked here.
QString privateTempFolder();

// Creates the run-time folder (ensureRuntimeFolder) and the private folder
// when missing (mode 0700) and checks it as checkPrivateFolder does, every
// time it is called. Returns its path, or nothing with the reason in *error:
// a folder made by someone else, or open to the group or others, is refused
// and left as it is.
std::optional<QString> privateFolder(QString* error = nullptr);

// The absolute path of the running program file ("/proc/self/exe").
QString ownProgramPath();

} // namespace telvarin::platform
