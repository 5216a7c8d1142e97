// The colour graph's arithmetic and traces, and the vexing cursor's count,
// decision and glide.

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>

#include "viewer/colour_graph.h"
#include "viewer/vexing_cursor.h"

namespace telvarin::viewer {
namespace {

TEST(ColourGraph, Levels) {
    const struct {
        int height, v, y;
    } cases[] = {
        {164, 0, 159}, {164, 255, 5}, {164, 127, 83}, {164, 192, 44}, {100, 0, 95}, {100, 255, 5}, {100, 128, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(GraphLevel(c.v, c.height), c.y) << c.height << " " << c.v;
}

TEST(ColourGraph, WindowOpensNearTheScreensTopRight) {
    EXPECT_EQ(GraphWindowPosition(QRect(0, 0, 1920, 1080)), QPoint(1920 - 442 - 100, 10));
    EXPECT_EQ(GraphWindowPosition(QRect(1920, 0, 1280, 1024)), QPoint(1920 + 1280 - 542, 10)) << "a second screen";
}

// Samples 1 to 220 after a wipe land at x = 2 ... 440; the first only sets
// the start, so lines and the caption come from the second on; the 221st
// wipes the graph and is dropped.
TEST(ColourGraph, TracesRunAcrossThenStartAgain) {
    ColourGraph g;
    const QColor red(255, 0, 0);
    ColourGraph::Plot first = g.plot(red);
    EXPECT_FALSE(first.lines);
    EXPECT_FALSE(first.caption);
    int lastX = 2;
    for (int sample = 2; sample <= 220; ++sample) {
        const ColourGraph::Plot p = g.plot(sample == 220 ? QColor(0, 128, 255) : red);
        ASSERT_TRUE(p.lines) << sample;
        EXPECT_EQ((*p.lines)[0].from.x(), lastX);
        lastX = (*p.lines)[0].to.x();
    }
    EXPECT_EQ(lastX, 440);
    ColourGraph::Plot wiped = g.plot(red);
    EXPECT_TRUE(wiped.wiped);
    EXPECT_FALSE(wiped.lines);
    EXPECT_FALSE(g.plot(red).lines) << "the next sample starts again at the left";
}

TEST(ColourGraph, EachChannelItsOwnTraceAndTheCaption) {
    ColourGraph g;
    g.plot(QColor(0, 0, 0));
    const ColourGraph::Plot p = g.plot(QColor(255, 0, 127));
    ASSERT_TRUE(p.lines && p.caption);
    EXPECT_EQ(*p.caption, "[R=255 G=0 B=127]");
    const auto& [r, gr, b] = *p.lines;
    EXPECT_EQ(r.pen, QColor(Qt::red));
    EXPECT_EQ(gr.pen, QColor(0, 255, 0)) << "bright green";
    EXPECT_EQ(b.pen, QColor(Qt::blue));
    EXPECT_EQ(r.from, QPoint(2, 159));
    EXPECT_EQ(r.to, QPoint(4, 5));
    EXPECT_EQ(gr.to, QPoint(4, 159));
    EXPECT_EQ(b.to, QPoint(4, 83));
}

VexingInput windowInput() {
    VexingInput in;
    in.optionOn = true;
    in.pictureArea = QRect(100, 100, 650, 416);
    in.list = QRect(752, 100, 120, 416);
    in.screen = QRect(0, 0, 1280, 800);
    in.pointer = QPoint(300, 300);
    return in;
}

TEST(VexingCursor, CountAndDecision) {
    const int listTarget = 752 + 120 / 4;
    struct Case {
        const char* name;
        std::function<void(VexingInput&)> change;
        int count;
        int newCount;
        std::optional<int> target;
    };
    const Case cases[] = {
        {"first opening under the pointer", [](VexingInput&) {}, 0, 1, std::nullopt},
        {"second", [](VexingInput&) {}, 1, 2, std::nullopt},
        {"third glides onto the list", [](VexingInput&) {}, 2, 3, listTarget},
        {"on the area's left border is not inside", [](VexingInput& in) { in.pointer = {100, 300}; }, 2, 0,
         std::nullopt},
        {"one pixel in", [](VexingInput& in) { in.pointer = {101, 300}; }, 2, 3, listTarget},
        {"on its right end (left + width)", [](VexingInput& in) { in.pointer = {750, 300}; }, 2, 0, std::nullopt},
        {"elsewhere", [](VexingInput& in) { in.pointer = {900, 300}; }, 5, 0, std::nullopt},
        {"full screen: the first, to the screen's right edge", [](VexingInput& in) { in.fullScreen = true; }, 0, 1,
         1280},
        {"full screen, pointer elsewhere too",
         [](VexingInput& in) {
             in.fullScreen = true;
             in.pointer = {-5, -5};
         },
         0, 0, 1280},
        {"option off: nothing, not even the count", [](VexingInput& in) { in.optionOn = false; }, 2, 2,
         std::nullopt},
        {"a glide runs", [](VexingInput& in) { in.gliding = true; }, 2, 2, std::nullopt},
        {"the quick buttons are open", [](VexingInput& in) { in.quickButtonsOpen = true; }, 2, 2, std::nullopt},
        {"the pointer cannot be moved", [](VexingInput& in) { in.pointerMovable = false; }, 2, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        VexingInput in = windowInput();
        c.change(in);
        const VexingDecision d = DecideVexingMove(in, c.count);
        EXPECT_EQ(d.count, c.newCount) << c.name;
        EXPECT_EQ(d.targetX, c.target) << c.name;
    }
}

// 41 steps on the pointer's row, slow, fast, slow: at least 231 ms in all;
// each x is x0 + i * (target - x0) / 40 with the quotient truncated toward zero.
TEST(VexingCursor, Glide) {
    const auto right = VexingGlide({300, 250}, 782);
    ASSERT_EQ(right.size(), 41u);
    EXPECT_EQ(right.front().pointer, QPoint(300, 250));
    EXPECT_EQ(right.back().pointer, QPoint(782, 250));
    EXPECT_EQ(right[1].pointer.x(), 312) << "300 + 482 / 40";
    EXPECT_EQ(std::accumulate(right.begin(), right.end(), 0, [](int t, const GlideStep& s) { return t + s.waitMs; }),
              231);
    EXPECT_EQ(right[3].waitMs, 7);
    EXPECT_EQ(right[4].waitMs, 4);
    EXPECT_EQ(right[35].waitMs, 4);
    EXPECT_EQ(right[36].waitMs, 15);
    const auto left = VexingGlide({1000, 10}, 1);
    EXPECT_EQ(left[1].pointer.x(), 976) << "-999 / 40 is -24, not -25";
    EXPECT_EQ(left.back().pointer.x(), 1);
}

} // namespace
} // namespace telvarin::viewer
