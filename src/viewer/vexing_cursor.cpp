#include "viewer/vexing_cursor.h"

namespace telvarin::viewer {
namespace {

// Strictly inside: a pointer on the area's border is not over the picture.
bool strictlyInside(const QRect& r, QPoint p) {
    return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

} // namespace

VexingDecision DecideVexingMove(const VexingInput& in, int count) {
    VexingDecision d;
    d.count = count;
    if (!in.optionOn || in.gliding || in.quickButtonsOpen || !in.pointerMovable) return d;
    d.count = strictlyInside(in.pictureArea, in.pointer) ? count + 1 : 0;
    if (d.count < kVexingOpenings && !in.fullScreen) return d;
    d.targetX = in.fullScreen ? in.screen.left() + in.screen.width()
                              : in.list.left() + in.list.width() / 4;
    return d;
}

std::vector<GlideStep> VexingGlide(QPoint from, int targetX) {
    std::vector<GlideStep> steps;
    steps.reserve(kVexingGlideSteps + 1);
    const int x0 = from.x();
    for (int i = 0; i <= kVexingGlideSteps; ++i) {
        const int wait = i <= 3 ? 7 : i <= 35 ? 4 : 15;
        steps.push_back({QPoint(x0 + i * (targetX - x0) / kVexingGlideSteps, from.y()), wait});
    }
    return steps;
}

} // namespace telvarin::viewer
