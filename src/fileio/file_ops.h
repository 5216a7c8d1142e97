#pragma once
// Plain file operations with the rules this program keeps for user files:
//
//  - Read-only mark: a file is marked when its owner cannot write it
//    (!(mode & S_IWUSR)); a path whose mode cannot be read counts as marked.
//    Deleting or renaming a marked file, and replacing a marked file, is
//    refused even where Linux would allow it, as the program's file commands
//    expect.
//  - Crash-safe writes: a new file is written under a hidden temporary name in
//    the target's folder, flushed to disk with its folder, and only then
//    renamed to its final name. A leftover temporary name always begins with
//    "." and contains ".telvarin-part-", so it never passes for a user's file.
//
// No Qt; thread-safe as far as the file system is (no shared state).

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telvarin::fileops {

// A file that cannot be opened, read or written. what() is
// "<path>: <system message>"; code() the errno value.
class FileError : public std::runtime_error {
public:
    FileError(std::string path, int errnoValue);
    FileError(std::string path, int errnoValue, std::string_view detail);
    const std::string& path() const noexcept { return path_; }
    int code() const noexcept { return code_; }

private:
    std::string path_;
    int code_;
};

bool IsMarkedReadOnly(const std::string& path);

// Deletes one file. False, with errno set, when it is marked (EACCES) or the
// system refuses; never throws.
bool DeleteFile(const std::string& path);

// Renames one file, refusing a marked source or a marked file in the way
// (EACCES). False with errno set on failure; never throws.
bool RenameFile(const std::string& from, const std::string& to);

// Flushes a folder's entries (created, renamed, deleted names) to disk.
void SyncFolder(const std::string& folder);

// Folder part of a path with its final "/" ("" for a bare name), and the name.
std::string FolderOf(std::string_view path);
std::string NameOf(std::string_view path);

// The hidden temporary name used beside finalName, without the random part
// (for recognising leftovers).
inline constexpr std::string_view kTempMarker = ".telvarin-part-";
bool IsTemporaryName(std::string_view name);

// Writes a file crash-safely. The temporary file (mode 0600 while written)
// is removed by the destructor unless Commit() succeeded.
class AtomicWriter {
public:
    // Creates the temporary file in finalPath's folder. finalMode: the
    // permission bits the file gets when committed. Throws FileError.
    AtomicWriter(std::string finalPath, mode_t finalMode);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    int fd() const noexcept { return fd_; }
    const std::string& temporaryPath() const noexcept { return tempPath_; }
    const std::string& finalPath() const noexcept { return finalPath_; }

    // Appends bytes; throws FileError.
    void Write(const void* data, std::size_t n);

    // Flushes the file, gives it its mode, renames it over finalPath (refused
    // with EACCES when a marked file is there) and flushes the folder. Throws
    // FileError; the temporary file is then removed.
    void Commit();

    // Removes the temporary file now.
    void Abandon() noexcept;

private:
    std::string finalPath_;
    std::string tempPath_;
    mode_t finalMode_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace telvarin::fileops
