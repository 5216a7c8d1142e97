#include "metadata/date_taken.h"

#include "metadata/date_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

namespace telvarin::metadata {
namespace {

constexpr std::uint16_t kTagExifPointer = 0x8769;
constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kDateBytes = 20;  // "YYYY:MM:DD hh:mm:ss" and its NUL
// A directory with more entries than this is damaged, not a camera's.
constexpr std::uint16_t kMaxEntries = 1000;

// The TIFF structure inside an APP1 segment, read with bounds checks. Offsets
// are from the TIFF header; bytes past the head are fetched on demand.
class Tiff {
public:
    Tiff(const JpegHead& head, std::uint64_t start, std::uint64_t length)
        : head_(head), start_(start), length_(length) {}

    bool bytes(std::uint64_t offset, std::size_t n, std::uint8_t* out) const {
        if (offset > length_ || n > length_ - offset) return false;
        const std::uint64_t at = start_ + offset;
        if (at + n <= head_.bytes.size()) {
            std::memcpy(out, head_.bytes.data() + at, n);
            return true;
        }
        if (!head_.readAt) return false;
        const std::vector<std::uint8_t> more = head_.readAt(head_.context, at, n);
        if (more.size() < n) return false;
        std::memcpy(out, more.data(), n);
        return true;
    }
    bool u16(std::uint64_t offset, std::uint16_t& v) const {
        std::uint8_t b[2];
        if (!bytes(offset, 2, b)) return false;
        v = little_ ? static_cast<std::uint16_t>(b[0] | b[1] << 8) : static_cast<std::uint16_t>(b[0] << 8 | b[1]);
        return true;
    }
    bool u32(std::uint64_t offset, std::uint32_t& v) const {
        std::uint8_t b[4];
        if (!bytes(offset, 4, b)) return false;
        if (!little_) std::reverse(b, b + 4);
        v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
        return true;
    }
    bool header(std::uint32_t& ifd0) {
        std::uint8_t b[4];
        if (!bytes(0, 4, b)) return false;
        if (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) little_ = true;
        else if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42) little_ = false;
        else return false;
        return u32(4, ifd0);
    }
    // The entry of `tag` in the directory at `ifd`: its type, count and the
    // offset of its value field.
    bool find(std::uint32_t ifd, std::uint16_t tag, std::uint16_t& type, std::uint32_t& count,
              std::uint64_t& valueField) const {
        std::uint16_t n = 0;
        if (!u16(ifd, n) || n > kMaxEntries) return false;
        for (std::uint16_t i = 0; i < n; ++i) {
            const std::uint64_t e = std::uint64_t{ifd} + 2 + std::uint64_t{i} * 12;
            std::uint16_t t = 0;
            if (!u16(e, t)) return false;
            if (t != tag) continue;
            valueField = e + 8;
            return u16(e + 2, type) && u32(e + 4, count);
        }
        return false;
    }

private:
    const JpegHead& head_;
    std::uint64_t start_;
    std::uint64_t length_;
    bool little_ = true;
};

bool digits(const char* p, int n, int& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    return true;
}

bool equalsIgnoringAzCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

std::vector<std::uint8_t> preadAt(void* context, std::uint64_t offset, std::size_t length) {
    const int fd = *static_cast<int*>(context);
    std::vector<std::uint8_t> out(length);
    const ssize_t n = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

DateKey modificationKey(const struct stat& st) {
    return DateKeyOfTime(static_cast<std::int64_t>(st.st_mtim.tv_sec));
}

// DateTimeOriginal of the JPEG open as `fd`: one read of its head (a second
// small one when the date lies further in); kNoDate when it has none. False
// when the file could not be read: nothing to remember.
bool readExifDate(int fd, DateKey& date) {
    date = kNoDate;
    std::uint8_t buf[kHeadBytes];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n > 0) {
        int context = fd;
        const JpegHead head{std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), preadAt, &context};
        if (const auto taken = DateTakenFromJpeg(head)) date = *taken;
    }
    return n >= 0;
}

DateKey dateFrom(DateKey exif, const struct stat& st) {
    return exif != kNoDate ? exif : modificationKey(st);
}

// From the cache alone: a stat by name, which is all a photo read before
// costs.
DateKey cachedDateOf(int folder, const std::string& name, DateCache& cache) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, 0) != 0) return kNoDate;
    if (!S_ISREG(st.st_mode) || !ReadsExifDate(name)) return modificationKey(st);
    const std::optional<DateKey> exif = cache.find(StampOf(st));
    return exif ? dateFrom(*exif, st) : kNotCached;
}

// A photo is opened first and its stamp taken from the open file, so that
// the stamp kept is that of the very bytes read (a file replaced meanwhile
// does not matter), and no path is looked up twice. Other files cost a stat.
DateKey dateOf(int folder, const std::string& name, DateCache* cache) {
    struct stat st {};
    if (!ReadsExifDate(name)) return ::fstatat(folder, name.c_str(), &st, 0) == 0 ? modificationKey(st) : kNoDate;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return ::fstatat(folder, name.c_str(), &st, 0) == 0 ? modificationKey(st) : kNoDate;
    DateKey key = kNoDate;
    if (::fstat(fd, &st) == 0) {
        DateKey exif = kNoDate;
        const std::optional<DateKey> cached =
            cache && S_ISREG(st.st_mode) ? cache->find(StampOf(st)) : std::nullopt;
        if (cached) exif = *cached;
        else if (S_ISREG(st.st_mode) && readExifDate(fd, exif) && cache) cache->store(StampOf(st), exif);
        key = dateFrom(exif, st);
    }
    ::close(fd);
    return key;
}

} // namespace

std::optional<DateKey> DateKeyFromExifText(std::span<const char> text) {
    if (text.size() < 19) return std::nullopt;
    const char* p = text.data();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(p, 4, y) || p[4] != ':' || !digits(p + 5, 2, mo) || p[7] != ':' || !digits(p + 8, 2, d) ||
        p[10] != ' ' || !digits(p + 11, 2, h) || p[13] != ':' || !digits(p + 14, 2, mi) || p[16] != ':' ||
        !digits(p + 17, 2, s))
        return std::nullopt;
    if (y == 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    return ((((DateKey{y} * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

DateKey DateKeyOfTime(std::int64_t secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local {};
    if (::localtime_r(&t, &local) == nullptr) return kNoDate;
    const DateKey day = (DateKey{local.tm_year} + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    return day * 1000000 + local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

std::optional<DateKey> DateTakenFromJpeg(const JpegHead& head) {
    const std::span<const std::uint8_t> b = head.bytes;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    // The segments before the picture data, in the head only: cameras put
    // the EXIF segment first.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // picture data: no EXIF before it
        const std::size_t length = std::size_t{b[at + 2]} << 8 | b[at + 3];
        if (length < 2) return std::nullopt;
        if (marker == 0xE1 && at + 10 <= b.size() && std::memcmp(&b[at + 4], "Exif\0\0", 6) == 0 && length >= 8) {
            Tiff tiff(head, at + 10, length - 8);
            std::uint32_t ifd0 = 0, exif = 0;
            std::uint16_t type = 0;
            std::uint32_t count = 0;
            std::uint64_t field = 0;
            if (!tiff.header(ifd0) || !tiff.find(ifd0, kTagExifPointer, type, count, field) || !tiff.u32(field, exif))
                return std::nullopt;
            if (!tiff.find(exif, kTagDateTimeOriginal, type, count, field) || type != 2 || count < 19)
                return std::nullopt;
            std::uint32_t where = 0;
            if (!tiff.u32(field, where)) return std::nullopt;  // 20 bytes: never held in the field itself
            std::uint8_t text[kDateBytes] = {};
            if (!tiff.bytes(where, 19, text)) return std::nullopt;
            return DateKeyFromExifText(std::span<const char>(reinterpret_cast<const char*>(text), 19));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

bool ReadsExifDate(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = name.substr(dot);
    return equalsIgnoringAzCase(ext, ".jpg") || equalsIgnoringAzCase(ext, ".jpeg") || equalsIgnoringAzCase(ext, ".jpe");
}

std::vector<DateKey> ReadDateKeys(const std::string& folder, const std::vector<std::string>& names,
                                  const DateReading& how) {
    std::vector<DateKey> keys(names.size(), kNoDate);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return keys;
    // Each thread takes every n-th file: neighbours in a folder are often
    // neighbours on the disk, and both threads then read along together.
    const int n = std::max(1, std::min(how.threads, static_cast<int>(names.size())));
    auto work = [&](int first) {
        for (std::size_t i = static_cast<std::size_t>(first); i < names.size(); i += static_cast<std::size_t>(n)) {
            if (how.cancelled && how.cancelled->load(std::memory_order_relaxed)) return;
            keys[i] = how.cacheOnly && how.cache ? cachedDateOf(dir, names[i], *how.cache)
                                                 : dateOf(dir, names[i], how.cache);
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < n; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& t : helpers) t.join();
    ::close(dir);
    return keys;
}

} // namespace telvarin::metadata
