#pragma once
// The EXIF dates already read during this run, so that listing a folder
// again (F5, the folder watcher, the walk coming back) costs one stat a file
// instead of opening every photo once more.
//
// A date is kept under the file's stamp: device, inode, size, modification
// time and change time (nanoseconds). A file that is written, replaced,
// renamed over or re-dated by a tool that keeps its modification time gets
// another stamp, so it is read again; nothing is ever checked by name.
//
// Memory is bounded: at most `capacity` entries (about 70 bytes each), kept
// as two generations. Entries are added to the young one; when it holds
// half the capacity, the old one is dropped and the young one becomes old.
// A date found in the old generation moves to the young one, so the folders
// in use stay while those not listed for a long time go.
//
// Nothing is written to disk: what is in the user's photos stays in them.
// Thread: any; every call takes the cache's lock.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "metadata/date_taken.h"

namespace telvarin::metadata {

// What tells one state of one file from another.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
    std::int64_t changedNs = 0;   // the inode's change time, which no tool can set back

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st);

// Enough for the photos of a large library walked in one run (about 7 MiB).
inline constexpr std::size_t kDateCacheEntries = 100000;

class DateCache {
public:
    // `capacity`: the most entries held (at least 2).
    explicit DateCache(std::size_t capacity = kDateCacheEntries);

    // The EXIF date read from the file of `stamp` (kNoDate: the file has
    // none, its modification time stands in); nothing when it was not read.
    std::optional<DateKey> find(const FileStamp& stamp);
    void store(const FileStamp& stamp, DateKey exifDate);

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }

private:
    struct Hash {
        std::size_t operator()(const FileStamp& s) const noexcept;
    };
    using Map = std::unordered_map<FileStamp, DateKey, Hash>;

    void insertYoung(const FileStamp& stamp, DateKey date);  // lock held

    const std::size_t capacity_;
    mutable std::mutex lock_;
    Map young_;
    Map old_;
};

} // namespace telvarin::metadata
