#pragma once
// Tiles of a picture too large to be held whole: which pieces a zoomed view
// needs, at which scale, and a small cache of those decoded.
//
// A picture is cut, at each scale 1/level (level 1, 2, 4 or 8), into tiles of
// kTileSide x kTileSide pixels of the scaled picture; a tile's region is the
// part of the picture it covers, in the picture's own pixels (as shown, turned
// upright). The view asks for the tiles that cover what it shows, plus a
// margin of one tile, so that the next steps of a pan find theirs ready.
//
// Units: picture pixels unless named otherwise. Thread: any, one user at a time.

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <list>
#include <vector>

namespace telvarin::viewer {

inline constexpr int kTileSide = 512;

// A piece of the picture decoded at a finer scale than the picture shown:
// `region` in the picture's own pixels (as shown, turned upright), `image`
// its pixels at the scale of the view that asked for it.
struct PictureTile {
    QRect region;
    QImage image;
};

// A picture whose full-size decode would take more than this is shown by
// tiles when zoomed, never decoded whole.
inline constexpr std::uint64_t kWholeDecodeBytes = std::uint64_t(192) << 20;

// Whether a picture of `natural` pixels is shown by tiles when zoomed.
bool ShownByTiles(QSize natural);

struct TileKey {
    int level = 1;
    int column = 0, row = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
};

// The scale of the tiles for a view that draws the picture at `drawn` screen
// pixels: the largest of 8, 4, 2, 1 whose scaled picture still has at least
// as many pixels as drawn.
int TileLevel(QSize natural, QSize drawn);

// The part of the picture shown through `bounds` (the picture's place in the
// area, in bounds units) within an area of `area`; empty when none.
QRect VisibleRegion(const QRect& bounds, QSize area, QSize natural);

// The tiles at `level` that cover `region`, and `margin` more tiles on each
// side, nearest to the region's centre first.
std::vector<TileKey> TilesCovering(const QRect& region, QSize natural, int level, int margin);

// The picture pixels one tile covers (cut at the picture's edges).
QRect TileRegion(const TileKey& key, QSize natural);

// The decoded tiles, least recently used dropped first once their pixels
// would take more than `budgetBytes`.
class TileCache {
public:
    explicit TileCache(std::uint64_t budgetBytes) : budget_(budgetBytes) {}

    // The tile's pixels, or a null image; a hit counts as a use.
    QImage find(const TileKey& key);
    void add(const TileKey& key, const QImage& image);
    void clear();
    std::uint64_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        TileKey key;
        QImage image;
    };
    std::uint64_t budget_;
    std::uint64_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
};

} // namespace telvarin::viewer
