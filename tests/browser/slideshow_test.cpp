// The slideshow's course over a scripted walk: how long it stays on each kind
// of entry, what it passes over (a video the player cannot play too), and how
// it ends.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <vector>

#include "browser/slideshow.h"

namespace telvarin::browser {
namespace {

// A walk through a list of entries; the show's steps are recorded.
class ScriptedWalk final : public SlideshowPorts {
public:
    explicit ScriptedWalk(std::vector<SlideKind> entries) : entries_(std::move(entries)) {}
    bool stepForward() override {
        if (at + 1 >= entries_.size()) return false;
        ++at;
        shownAt.push_back(clock.elapsed());
        return true;
    }
    SlideKind selectedSlide() const override { return entries_[at]; }
    bool fullScreen() const override { return full; }
    void setFullScreen(bool on) override {
        full = on;
        ++switches;
    }
    bool videoPlaying() const override { return playing; }
    void setStatus(const QString& text) override { status << text; }
    // What entry `i` turned out to be once its opening ended.
    void becomes(std::size_t i, SlideKind kind) { entries_[i] = kind; }

    std::size_t at = 0;
    bool full = false;
    bool playing = false;
    QStringList status;
    int switches = 0;
    std::vector<qint64> shownAt;  // ms after the start at which each step came
    QElapsedTimer clock;

private:
    std::vector<SlideKind> entries_;
};

using K = SlideKind;

TEST(Slideshow, PicturesStayTheIntervalOthersArePassedOver) {
    ScriptedWalk walk({K::Picture, K::Skip, K::Skip, K::Picture, K::Picture});
    Slideshow show(walk);
    int finished = 0;
    QObject::connect(&show, &Slideshow::finished, [&] { ++finished; });
    walk.clock.start();
    show.start(150);
    EXPECT_TRUE(walk.full) << "full screen at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 5000));
    EXPECT_EQ(walk.at, 4u) << "walked to the end";
    ASSERT_EQ(walk.shownAt.size(), 4u);
    // The first picture stays 150 ms; the two skipped entries pass at once, so
    // the next picture comes right after; each picture then stays 150 ms.
    EXPECT_GE(walk.shownAt[0], 140);
    EXPECT_LT(walk.shownAt[2] - walk.shownAt[0], 100) << "skipped entries do not wait";
    EXPECT_GE(walk.shownAt[3] - walk.shownAt[2], 140);
    EXPECT_FALSE(walk.full) << "the show left the full screen it entered";
    EXPECT_FALSE(show.running());
}

// A picture still decoding when the show came to it, whose decode then
// failed: passed over as soon as its opening ends, not after the interval.
TEST(Slideshow, APictureWhoseDecodeFailsIsPassedOverWhenItsOpeningEnds) {
    ScriptedWalk walk({K::Picture, K::Picture, K::Picture});
    Slideshow show(walk);
    walk.clock.start();
    show.start(5000);
    walk.becomes(0, K::Skip);
    show.openingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return walk.at == 1; }, 1000)) << "moved on at once";
    show.openingFinished();  // the next opening ends with its picture shown
    QTest::qWait(100);
    EXPECT_EQ(walk.at, 1u) << "a picture shown stays its interval";
    show.stop();
}

TEST(Slideshow, AVideoPlaysToItsEnd) {
    ScriptedWalk walk({K::Video, K::Picture});
    walk.full = true;  // already in full screen: the show leaves it so
    Slideshow show(walk);
    walk.clock.start();
    show.start(50);
    QTest::qWait(200);
    EXPECT_EQ(walk.at, 0u) << "the interval does not cut a video short";
    show.mediaEnded();
    EXPECT_EQ(walk.at, 1u) << "its end moves on at once";
    show.stop();
    EXPECT_TRUE(walk.full) << "full screen was the user's: kept";
    EXPECT_EQ(walk.switches, 0);
}

TEST(Slideshow, AVideoThePlayerCannotPlayIsPassedOverAtOnce) {
    ScriptedWalk walk({K::Video, K::Picture, K::Picture});
    Slideshow show(walk);
    show.start(60000);
    show.mediaFailed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return walk.at == 1; }, 5000));
    EXPECT_TRUE(walk.status.isEmpty()) << "the player's reason is on the status line already";
    show.mediaFailed();  // said of a picture: nothing
    show.playerPlaying(false);
    QTest::qWait(100);
    EXPECT_EQ(walk.at, 1u);
    show.stop();
}

// A video that does not play within the limit (it never starts, or it stops
// short of its end) is passed over with the status line saying why; while it
// plays, the limit does not run.
TEST(Slideshow, AVideoNotPlayingIsPassedOverAfterTheLimit) {
    ScriptedWalk walk({K::Video, K::Video, K::Video, K::Picture});
    Slideshow show(walk);
    show.setVideoStallLimit(300);
    walk.clock.start();
    show.start(60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return walk.at == 1; }, 5000)) << "never started";
    EXPECT_GE(walk.shownAt[0], 290);
    EXPECT_EQ(walk.status, QStringList{"El video no se reprodujo en 1 segundos: la presentación sigue"});

    show.playerPlaying(true);
    QTest::qWait(600);
    EXPECT_EQ(walk.at, 1u) << "a playing video is waited for";
    show.playerPlaying(false);  // stopped short of its end
    ASSERT_TRUE(QTest::qWaitFor([&] { return walk.at == 2; }, 5000));
    EXPECT_EQ(walk.status.size(), 2);

    show.stop();
}

// An encrypted video plays while its check runs, so it may be playing by the
// time the show comes to it: only its end moves the show on.
TEST(Slideshow, AVideoPlayingWhenShownIsWaitedFor) {
    ScriptedWalk walk({K::Video, K::Picture});
    walk.playing = true;
    Slideshow show(walk);
    show.setVideoStallLimit(200);
    show.start(60000);
    QTest::qWait(600);
    EXPECT_EQ(walk.at, 0u);
    show.mediaEnded();
    EXPECT_EQ(walk.at, 1u);
    show.stop();
}

TEST(Slideshow, StopEndsItWhereItStands) {
    ScriptedWalk walk({K::Picture, K::Picture, K::Picture});
    Slideshow show(walk);
    int finished = 0;
    QObject::connect(&show, &Slideshow::finished, [&] { ++finished; });
    show.start(100);
    show.stop();
    show.mediaEnded();  // a late end of media changes nothing
    QTest::qWait(250);
    EXPECT_EQ(walk.at, 0u);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(walk.full);
    show.stop();
    EXPECT_EQ(finished, 1) << "stopping a stopped show says nothing";
}

TEST(Slideshow, IntervalSettingStaysWithinBounds) {
    EXPECT_EQ(BoundedSlideSeconds(4), 4);
    EXPECT_EQ(BoundedSlideSeconds(0), kMinSlideSeconds);
    EXPECT_EQ(BoundedSlideSeconds(-5), kMinSlideSeconds);
    EXPECT_EQ(BoundedSlideSeconds(1000000), kMaxSlideSeconds);
}

} // namespace
} // namespace telvarin::browser
