#include "viewer/tiles.h"

#include <algorithm>
#include <cmath>

namespace telvarin::viewer {

bool ShownByTiles(QSize natural) {
    if (natural.isEmpty()) return false;
    return std::uint64_t(natural.width()) * std::uint64_t(natural.height()) * 4 > kWholeDecodeBytes;
}

int TileLevel(QSize natural, QSize drawn) {
    for (int level : {8, 4, 2}) {
        if (std::int64_t(natural.width()) >= std::int64_t(drawn.width()) * level &&
            std::int64_t(natural.height()) >= std::int64_t(drawn.height()) * level)
            return level;
    }
    return 1;
}

QRect VisibleRegion(const QRect& bounds, QSize area, QSize natural) {
    const QRect shown = bounds.intersected(QRect(QPoint(0, 0), area));
    if (shown.isEmpty() || bounds.isEmpty() || natural.isEmpty()) return {};
    const double sx = double(natural.width()) / bounds.width(), sy = double(natural.height()) / bounds.height();
    const int left = int(std::floor((shown.left() - bounds.left()) * sx));
    const int top = int(std::floor((shown.top() - bounds.top()) * sy));
    const int right = int(std::ceil((shown.left() + shown.width() - bounds.left()) * sx));
    const int bottom = int(std::ceil((shown.top() + shown.height() - bounds.top()) * sy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), natural));
}

std::vector<TileKey> TilesCovering(const QRect& region, QSize natural, int level, int margin) {
    std::vector<TileKey> out;
    if (region.isEmpty() || natural.isEmpty() || level < 1) return out;
    const std::int64_t span = std::int64_t(kTileSide) * level;
    const int columns = int((natural.width() + span - 1) / span), rows = int((natural.height() + span - 1) / span);
    const int c0 = std::max(0, int(region.left() / span) - margin);
    const int r0 = std::max(0, int(region.top() / span) - margin);
    const int c1 = std::min(columns - 1, int(region.right() / span) + margin);
    const int r1 = std::min(rows - 1, int(region.bottom() / span) + margin);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) out.push_back({level, c, r});
    const double cx = (region.left() + region.right()) / 2.0 / span - 0.5;
    const double cy = (region.top() + region.bottom()) / 2.0 / span - 0.5;
    std::stable_sort(out.begin(), out.end(), [&](const TileKey& a, const TileKey& b) {
        return std::hypot(a.column - cx, a.row - cy) < std::hypot(b.column - cx, b.row - cy);
    });
    return out;
}

QRect TileRegion(const TileKey& key, QSize natural) {
    const std::int64_t span = std::int64_t(kTileSide) * key.level;
    const std::int64_t left = key.column * span, top = key.row * span;
    const std::int64_t right = std::min<std::int64_t>(natural.width(), left + span);
    const std::int64_t bottom = std::min<std::int64_t>(natural.height(), top + span);
    if (right <= left || bottom <= top) return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QImage TileCache::find(const TileKey& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!(it->key == key)) continue;
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().image;
    }
    return {};
}

void TileCache::add(const TileKey& key, const QImage& image) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            bytes_ -= std::uint64_t(it->image.sizeInBytes());
            entries_.erase(it);
            break;
        }
    }
    entries_.push_front({key, image});
    bytes_ += std::uint64_t(image.sizeInBytes());
    while (bytes_ > budget_ && entries_.size() > 1) {
        bytes_ -= std::uint64_t(entries_.back().image.sizeInBytes());
        entries_.pop_back();
    }
}

void TileCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

} // namespace telvarin::viewer
