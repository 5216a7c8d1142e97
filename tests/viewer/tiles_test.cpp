// Which tiles a zoomed view of a large picture needs, at which scale, and the
// cache that keeps them.

#include <gtest/gtest.h>

#include <QImage>

#include "viewer/tiles.h"

namespace telvarin::viewer {
namespace {

const QSize kGiga(40000, 25000);

TEST(Tiles, OnlyPicturesTooLargeToHoldWholeAreShownByTiles) {
    EXPECT_FALSE(ShownByTiles(QSize(6000, 4000))) << "24 megapixels are decoded whole when zoomed";
    EXPECT_TRUE(ShownByTiles(QSize(16000, 16000)));
    EXPECT_TRUE(ShownByTiles(kGiga));
    EXPECT_FALSE(ShownByTiles(QSize()));
}

struct LevelCase {
    const char* name;
    QSize drawn;
    int level;
};

TEST(Tiles, LevelIsTheCoarsestThatStillHasThePixelsDrawn) {
    const LevelCase cases[] = {
        {"fitted: an eighth", {1000, 625}, 8},
        {"a quarter's worth", {5001, 3126}, 4},
        {"just over half", {20001, 12501}, 1},
        {"100%", {40000, 25000}, 1},
        {"past 100%", {80000, 50000}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(TileLevel(kGiga, c.drawn), c.level) << c.name;
}

TEST(Tiles, VisibleRegionIsInPicturePixels) {
    // At 100% with the picture's pixel (20000, 12000) at the area's corner.
    EXPECT_EQ(VisibleRegion(QRect(-20000, -12000, 40000, 25000), QSize(1000, 700), kGiga),
              QRect(20000, 12000, 1000, 700));
    // At 50%: twice as many picture pixels as the area shows.
    EXPECT_EQ(VisibleRegion(QRect(-100, -50, 20000, 12500), QSize(1000, 700), kGiga), QRect(200, 100, 2000, 1400));
    EXPECT_TRUE(VisibleRegion(QRect(2000, 0, 100, 100), QSize(1000, 700), kGiga).isEmpty()) << "off the area";
}

TEST(Tiles, CoveringTilesNearestFirstWithTheirMargin) {
    const QRect region(20000, 12000, 1000, 700);
    const auto inner = TilesCovering(region, kGiga, 1, 0);
    ASSERT_EQ(inner.size(), 6u) << "columns 39..41, rows 23..24";
    for (const TileKey& k : inner) {
        EXPECT_TRUE(TileRegion(k, kGiga).intersects(region));
        EXPECT_EQ(k.level, 1);
    }
    const QPoint centre = region.center();
    EXPECT_TRUE(TileRegion(inner.front(), kGiga).contains(centre)) << "the tile under the view's centre first";
    EXPECT_EQ(TilesCovering(region, kGiga, 1, 1).size(), 20u) << "one more all round";
    // At the picture's edge the margin stops.
    EXPECT_EQ(TilesCovering(QRect(0, 0, 100, 100), kGiga, 1, 1).size(), 4u);
    // The last tile of a row or column is cut at the picture's edge.
    const TileKey last{8, (40000 + 4095) / 4096 - 1, (25000 + 4095) / 4096 - 1};
    EXPECT_EQ(TileRegion(last, kGiga), QRect(36864, 24576, 3136, 424));
}

TEST(Tiles, CacheDropsTheLeastRecentlyUsedOverItsBudget) {
    QImage tile(512, 512, QImage::Format_RGB888);
    const auto bytes = std::uint64_t(tile.sizeInBytes());
    TileCache cache(bytes * 2);
    cache.add({1, 0, 0}, tile);
    cache.add({1, 1, 0}, tile);
    EXPECT_FALSE(cache.find({1, 0, 0}).isNull()) << "used again: now the most recent";
    cache.add({1, 2, 0}, tile);
    EXPECT_TRUE(cache.find({1, 1, 0}).isNull()) << "the least recently used went";
    EXPECT_FALSE(cache.find({1, 0, 0}).isNull());
    EXPECT_FALSE(cache.find({1, 2, 0}).isNull());
    EXPECT_EQ(cache.bytes(), bytes * 2);
    cache.add({1, 2, 0}, tile);
    EXPECT_EQ(cache.size(), 2u) << "a tile added again replaces itself";
}

} // namespace
} // namespace telvarin::viewer
