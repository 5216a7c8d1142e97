// The quick-button gesture on scripted pointer paths, sampled every 10 ms
// (the main window's tick) with the tests' own clock, and the window's
// closing distance.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "viewer/gesture.h"

namespace telvarin::viewer {
namespace {

struct Sample {
    QPoint pointer;
    std::int64_t ms;
};

constexpr int kTickMs = 10;

// Turns `from` to `to` of a circle of radius 60 about (500, 400), 20 samples
// a turn.
std::vector<QPoint> circle(double from, double to) {
    std::vector<QPoint> points;
    for (int i = static_cast<int>(from * 20); i <= static_cast<int>(to * 20); ++i) {
        const double a = i * 2 * M_PI / 20;
        points.emplace_back(500 + qRound(60 * std::cos(a)), 400 + qRound(60 * std::sin(a)));
    }
    return points;
}

// Back and forth along one axis (dx, dy per sample), 10 samples each way.
std::vector<QPoint> wiggle(int dx, int dy, int strokes) {
    std::vector<QPoint> points;
    QPoint p(500, 400);
    for (int s = 0; s < strokes; ++s)
        for (int i = 0; i < 10; ++i) points.push_back(p += (s % 2 ? -1 : 1) * QPoint(dx, dy));
    return points;
}

std::vector<QPoint> line(QPoint step, int n) {
    std::vector<QPoint> points;
    QPoint p(500, 400);
    for (int i = 0; i < n; ++i) points.push_back(p += step);
    return points;
}

std::vector<Sample> timed(const std::vector<std::vector<QPoint>>& parts, std::int64_t pauseMs) {
    std::vector<Sample> samples;
    std::int64_t t = 1000;
    for (const auto& part : parts) {
        for (QPoint p : part) samples.push_back({p, t += kTickMs});
        t += pauseMs;  // the pointer rests: no sample changes anything
    }
    return samples;
}

// The index of the sample that opened the quick buttons, or -1.
int openedAt(const std::vector<Sample>& samples) {
    GestureTracker g;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (g.track(samples[i].pointer, samples[i].ms, std::nullopt) == GestureTracker::Action::ShowQuickButtons)
            return static_cast<int>(i);
    return -1;
}

struct PathCase {
    const char* name;
    std::vector<Sample> samples;
    bool opens;
};

TEST(Gesture, ScriptedPaths) {
    const PathCase cases[] = {
        {"two quick circles", timed({circle(0, 2.5)}, 0), true},
        {"one circle is not enough", timed({circle(0, 1.5)}, 0), false},
        {"left and right only: every reversal is X", timed({wiggle(6, 0, 30)}, 0), false},
        {"up and down only", timed({wiggle(0, 6, 30)}, 0), false},
        {"a straight line", timed({line({5, 2}, 80)}, 0), false},
        {"a pause over half a second mid-circle starts again", timed({circle(0, 1.25), circle(1.3, 2.5)}, 600), false},
        {"the same circles without the pause", timed({circle(0, 1.25), circle(1.3, 2.5)}, 0), true},
    };
    for (const auto& c : cases) EXPECT_EQ(openedAt(c.samples) >= 0, c.opens) << c.name;
}

TEST(Gesture, OpensUnderThePointerAndStartsAgain) {
    const auto samples = timed({circle(0, 5)}, 0);
    GestureTracker g;
    std::vector<QRect> opened;
    for (const auto& s : samples)
        if (g.track(s.pointer, s.ms, std::nullopt) == GestureTracker::Action::ShowQuickButtons)
            opened.push_back(QuickButtonsRect(s.pointer));
    ASSERT_EQ(opened.size(), 2u) << "eight more reversals for the second time: two more turns";
    EXPECT_EQ(opened[0].size(), QSize(33, 107));
    const QPoint at = opened[0].topLeft() + QPoint(15, 70);
    EXPECT_NEAR(std::hypot(at.x() - 500, at.y() - 400), 60.0, 1.0) << "on the circle drawn";
}

// The count starts again only after more than half a second without a
// reversal: two X reversals, then a Y one 500 or 501 ms after the last.
TEST(Gesture, ResetAfterHalfASecond) {
    const struct {
        std::int64_t gap;
        const char* record;
    } cases[] = {{500, "YXXA"}, {501, "YA"}};
    for (const auto& c : cases) {
        GestureTracker g;
        g.track({10, 0}, 1000, std::nullopt);  // right from (0, 0): X
        g.track({5, 0}, 1100, std::nullopt);   // left: X
        g.track({5, 5}, 1100 + c.gap, std::nullopt);
        EXPECT_EQ(g.record(), c.record) << c.gap;
    }
}

// While the window is open only its closing is decided: 40 pixels beyond an
// edge keep it, 41 close it; circling over it opens nothing more.
TEST(Gesture, QuickButtonsCloseBeyondFortyPixels) {
    const QRect w = QuickButtonsRect({515, 470});  // (500, 400) 33 x 107
    struct Edge {
        const char* name;
        QPoint pointer;
        bool closes;
    };
    const Edge edges[] = {
        {"41 left of the left edge", {w.left() - 41, 450}, true},
        {"40 left", {w.left() - 40, 450}, false},
        {"40 right of left + width", {w.left() + w.width() + 40, 450}, false},
        {"41 right", {w.left() + w.width() + 41, 450}, true},
        {"41 above", {510, w.top() - 41}, true},
        {"40 below top + height", {510, w.top() + w.height() + 40}, false},
        {"41 below", {510, w.top() + w.height() + 41}, true},
        {"on it", {510, 450}, false},
    };
    for (const auto& e : edges) {
        GestureTracker g;
        const auto action = g.track(e.pointer, 1000, w);
        EXPECT_EQ(action, e.closes ? GestureTracker::Action::CloseQuickButtons : GestureTracker::Action::None)
            << e.name;
    }
    GestureTracker g;
    for (const auto& s : timed({circle(0, 3)}, 0))
        EXPECT_NE(g.track(s.pointer, s.ms, w), GestureTracker::Action::ShowQuickButtons);
    EXPECT_EQ(g.record(), "A");
}

} // namespace
} // namespace telvarin::viewer
