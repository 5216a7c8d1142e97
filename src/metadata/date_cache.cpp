#include "metadata/date_cache.h"

#include <algorithm>

namespace telvarin::metadata {

FileStamp StampOf(const struct stat& st) {
    constexpr std::int64_t kNs = 1000000000;
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

std::size_t DateCache::Hash::operator()(const FileStamp& s) const noexcept {
    // The inode tells files apart; the times tell a file's states apart.
    std::uint64_t h = s.inode * 0x9E3779B97F4A7C15ULL;
    for (const std::uint64_t v : {s.device, static_cast<std::uint64_t>(s.size),
                                  static_cast<std::uint64_t>(s.modifiedNs), static_cast<std::uint64_t>(s.changedNs)})
        h = (h ^ v) * 0x100000001B3ULL + (h >> 29);
    return static_cast<std::size_t>(h);
}

DateCache::DateCache(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 2)) {}

std::optional<DateKey> DateCache::find(const FileStamp& stamp) {
    const std::lock_guard guard(lock_);
    if (const auto it = young_.find(stamp); it != young_.end()) return it->second;
    const auto it = old_.find(stamp);
    if (it == old_.end()) return std::nullopt;
    const DateKey date = it->second;
    old_.erase(it);
    insertYoung(stamp, date);
    return date;
}

void DateCache::store(const FileStamp& stamp, DateKey exifDate) {
    const std::lock_guard guard(lock_);
    old_.erase(stamp);
    insertYoung(stamp, exifDate);
}

void DateCache::insertYoung(const FileStamp& stamp, DateKey date) {
    young_.insert_or_assign(stamp, date);
    if (young_.size() < capacity_ / 2) return;
    old_ = std::move(young_);
    young_ = Map();
}

std::size_t DateCache::size() const {
    const std::lock_guard guard(lock_);
    return young_.size() + old_.size();
}

} // namespace telvarin::metadata
