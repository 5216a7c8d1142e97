#pragma once
// Plain file operations with the rules this program keeps for user files:
//
//  - Read-only mark: a file is marked when its owner cannot write it
//    (!(mode & S_IWUSR)); a path whose mode cannot be read counts as marked.
//    Deleting or renaming a marked file, and replacing a marked file, is
//    refused even where Linux would allow it, as the program's file commands
//    expect.
//  - Crash-safe writes: a new file is written as an unnamed file of the
//    target's folder (O_TMPFILE), flushed to disk, and only then given its
//    final name, so that a process killed before that leaves nothing behind.
//    Where the file system has no unnamed files, it is written under a hidden
//    temporary name instead and renamed. A temporary name (also the step
//    between linking an unnamed file and renaming it over a file in the way)
//    always begins with "." and contains ".telvarin-part-", so a leftover
//    never passes for a user's file.
//
// No Qt; thread-safe as far as the file system is (no shared state).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telvarin::fileops {

// A file that cannot be opened, read or written. what() is
// "<path>: <system message>", or "<path>: <detail>: <system message>"; code()
// the errno value. Code 0 means no system call failed: what() is then
// "<path>: <detail>" alone (a FIFO where a file was expected, for example).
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

// The mark itself, from a mode already read.
bool IsMarked(mode_t mode) noexcept;

// True when a marked file has this name, so that nothing may replace it. A
// missing name or a symbolic link is not in the way.
bool MarkedFileInTheWay(const std::string& path);

// What a file-system entry is, in words for messages: "a folder", "a FIFO",
// "a device", "a socket", "a symbolic link", "a regular file".
const char* KindOf(mode_t mode) noexcept;

// The error for an entry that is not a regular file where one is needed
// (code 0; what() says what it is).
FileError NotRegularFile(const std::string& path, mode_t mode);

// True when the name itself is a symbolic link (the link is not followed).
bool IsSymbolicLink(const std::string& path);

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

// A writer killed before its Commit (a copy across file systems, say) leaves
// its temporary file behind. RemoveLeftovers removes such leftovers of ours
// from `folder`: temporary names (IsTemporaryName) of regular files owned by
// this process's user and last written before `before` (seconds since the
// epoch). Links, folders and other users' files are left alone. Returns how
// many went; never throws. AtomicWriter runs it, with an age of
// kLeftoverAgeSeconds, on the folder it writes into (at most once an hour per
// folder), so the next command that writes there tidies up.
inline constexpr std::int64_t kLeftoverAgeSeconds = 24 * 60 * 60;
std::size_t RemoveLeftovers(const std::string& folder, std::int64_t before);

// Owner and group for a new file: those of the file it comes from or
// replaces, so that writing as root does not take a user's file away.
struct Ownership {
    uid_t uid;
    gid_t gid;
};

// What Commit() does when a file already has the final name.
enum class InTheWay {
    Replace, // replace it (never a marked one: that stays, and Commit throws EACCES)
    Refuse,  // keep it: Commit throws EEXIST and the temporary file is removed
};

// Writeback of a large file is started as it is written, not left to the
// final flush: every kWritebackStep bytes the step just written is handed to
// the disk, and the writer waits for a step only once kWritebackWindow bytes
// newer than it are queued. No more than that is ever dirty in the page cache.
// A disk may still hold what it was handed in a cache of its own (a virtual
// disk in its host's page cache), which only a flush empties; so every
// kFlushStep bytes a helper thread flushes what is written so far while the
// writer goes on. The flush before the rename then finds little left to do.
inline constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
inline constexpr std::size_t kWritebackWindow = std::size_t{32} << 20;
inline constexpr std::size_t kFlushStep = std::size_t{32} << 20;

// Writes a file crash-safely. The new file (mode 0600 while written) is
// unnamed until Commit(), or, where the file system cannot do that, has a
// hidden temporary name; either way it is gone after the destructor unless
// Commit() succeeded.
class AtomicWriter {
public:
    // Creates the temporary file in finalPath's folder. finalMode: the
    // permission bits the file gets when committed. owner: the owner and group
    // it gets (when given); where the system refuses them (a user may not give
    // files away), the file keeps the writer's and its group and others bits
    // are cleared, so that no other group gains access. Throws FileError.
    AtomicWriter(std::string finalPath, mode_t finalMode, std::optional<Ownership> owner = std::nullopt);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    int fd() const noexcept { return fd_; }
    // The hidden temporary name; empty while the file is unnamed.
    const std::string& temporaryPath() const noexcept { return tempPath_; }
    const std::string& finalPath() const noexcept { return finalPath_; }

    // Appends bytes; throws FileError.
    void Write(const void* data, std::size_t n);

    // Gives the file its owner and mode, flushes it, renames it to finalPath
    // and flushes the folder. A marked file at finalPath is never replaced
    // (EACCES); another file is replaced or, with InTheWay::Refuse, kept
    // (EEXIST, checked atomically with the rename). Throws FileError; the
    // temporary file is then removed.
    void Commit(InTheWay inTheWay = InTheWay::Replace);

    // Removes the temporary file now.
    void Abandon() noexcept;

private:
    class Flusher;

    void Finish(InTheWay inTheWay);
    std::string RandomTemporaryPath() const;
    static std::string ProcPath(int fd);
    bool LinkUnnamedAs(const std::string& path) const;
    void NameUnnamed(InTheWay inTheWay);
    void StartWriteback();
    void StopFlusher(bool raise);

    std::string finalPath_;
    std::string tempPath_; // empty while the file is unnamed
    mode_t finalMode_;
    std::optional<Ownership> owner_;
    int fd_ = -1;
    bool committed_ = false;
    uint64_t written_ = 0; // bytes appended
    uint64_t queued_ = 0;  // bytes whose writeback was started
    uint64_t settled_ = 0; // bytes whose writeback was waited for
    bool writeback_ = true; // false where the file system cannot start it early
    uint64_t flushAsked_ = 0; // bytes written when a flush was last asked for
    std::unique_ptr<Flusher> flusher_; // started once the file is large
};

} // namespace telvarin::fileops
