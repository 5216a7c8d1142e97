#pragma once
// The date a photo was taken, for ordering a folder by it: the EXIF tag
// DateTimeOriginal (0x9003, in the Exif sub-directory) of a JPEG file, else
// the file's modification time.
//
// A date is a DateKey: the local date and time as the number YYYYMMDDhhmmss
// (2024-08-31 22:32:08 is 20240831223208), which orders as the dates do. The
// camera writes its local time without a time zone, so a modification time is
// turned into local time the same way before the two are compared.
//
// Reading is built for whole folders: for a JPEG name, one open, one stat
// of the open file and one read of its first 4 KiB (where cameras put the
// date), a second small read only when the date lies further in; other
// files, and encrypted names, cost one stat. With a DateCache the dates read
// are kept under the file's stamp (metadata/date_cache.h), and a reading
// from the cache alone costs one stat a file. Plain C++; any thread.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvarin::metadata {

class DateCache;

using DateKey = std::int64_t;

// No date at all (the file is gone): orders before every real date.
inline constexpr DateKey kNoDate = 0;

// "YYYY:MM:DD hh:mm:ss" (EXIF's form) as a DateKey; nothing when the text is
// not a plausible date (blank dates "    :  :     :  :  " and zero dates
// included).
std::optional<DateKey> DateKeyFromExifText(std::span<const char> text);

// A time (seconds since the epoch) in the local time zone as a DateKey.
DateKey DateKeyOfTime(std::int64_t secondsSinceEpoch);

// The bytes at the start of a JPEG file, and a way to read further ones (for
// a date that lies beyond them): `readAt(offset, length)` gives the file's
// bytes there, fewer at its end.
struct JpegHead {
    std::span<const std::uint8_t> bytes;
    std::vector<std::uint8_t> (*readAt)(void* context, std::uint64_t offset, std::size_t length) = nullptr;
    void* context = nullptr;
};

// DateTimeOriginal of the JPEG whose first bytes are `head`: the first APP1
// "Exif" segment, its TIFF header in either byte order, IFD0's pointer to the
// Exif directory, and the tag there. Nothing when any of that is missing or
// out of bounds.
std::optional<DateKey> DateTakenFromJpeg(const JpegHead& head);

// Whether a name is one whose EXIF date is read (".jpg", ".jpeg", ".jpe" in
// any letter case); other names, encrypted ones ("foto.jpg_") included, are
// dated by their modification time.
bool ReadsExifDate(const std::string& name);

// A JPEG not in the cache, when only the cache was to be looked in.
inline constexpr DateKey kNotCached = -1;

// How a folder's dates are read.
struct DateReading {
    int threads = 1;                              // 1 or more
    DateCache* cache = nullptr;                   // looked in first, keeps what is read
    bool cacheOnly = false;                       // with a cache: a stat a file; a JPEG not in it gets kNotCached
    const std::atomic<bool>* cancelled = nullptr; // polled between files; stops the work early
};

// The date key of each file `names[i]` of the folder `folder` (bytes of the
// path, ending in "/"); kNoDate for a name that cannot be read at all, and
// for those left when the reading was cancelled.
std::vector<DateKey> ReadDateKeys(const std::string& folder, const std::vector<std::string>& names,
                                  const DateReading& how = {});

} // namespace telvarin::metadata
