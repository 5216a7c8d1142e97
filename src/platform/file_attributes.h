#pragma once
// File attributes and folder enumeration as the viewer sees them on Linux.
//
// Paths are absolute, "/"-separated, and given as QString (converted with
// QFile::encodeName) or as the file system's own bytes. Every call is a plain
// system call on the calling thread; none of them throws.
//
// The read-only mark: a file is marked when its owner may not write it
// (!(mode & S_IWUSR)); a path whose mode cannot be read counts as marked.
// Setting the mark clears all three write bits; clearing it adds the owner's
// write bit; every other bit is kept.

#include <QString>

#include <functional>
#include <string_view>

namespace telvarin::platform {

// True when `path` names an existing directory (symbolic links followed).
bool isFolder(const QString& path);

// True when `path` names something that exists and is not a directory
// (symbolic links followed; a dangling link does not exist).
bool isExistingFile(const QString& path);

// True when `path` names a regular file (symbolic links followed): not a
// FIFO, socket or device, whose opening may wait for ever.
bool isRegularFile(const QString& path);

// True when the entry at `path` exists at all (lstat: a dangling link counts).
bool entryExists(const QString& path);

// The read-only mark as described above.
bool isMarkedReadOnly(const QString& path);

// Sets or clears the read-only mark. Returns false when the mode could not be
// read or changed (errno tells why).
bool setReadOnlyMark(const QString& path, bool marked);

// One directory entry: its name in the file system's bytes (no "/") and whether
// it is a folder. A symbolic link counts as what it points to; a dangling link
// counts as a file.
struct DirectoryEntry {
    std::string_view name;
    bool isFolder = false;
};

// Calls `visit` for every entry of `folder` except "." and "..", in the order
// the file system returns them (readdir order). The type comes from the entry
// itself where the file system supplies it, else from stat. `folder` ends in "/"
// or not. Returns false when the folder cannot be opened (missing, no access,
// not a folder); entries already visited stay visited when reading stops early.
// `name` is valid only during the call.
bool forEachDirectoryEntry(const QString& folder,
                           const std::function<void(const DirectoryEntry&)>& visit);

} // namespace telvarin::platform
