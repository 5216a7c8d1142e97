#include "viewer/gesture.h"

namespace telvarin::viewer {

QRect QuickButtonsRect(QPoint pointer) {
    return QRect(pointer.x() - kQuickButtonsLeftOfPointer, pointer.y() - kQuickButtonsAbovePointer,
                 kQuickButtonsWidth, kQuickButtonsHeight);
}

bool BeyondQuickButtons(const QRect& w, QPoint p) {
    // Right and bottom as left + width and top + height: the edges the window
    // ends at, not its last pixels.
    const int d = kQuickButtonsCloseDistance;
    return p.x() < w.left() - d || p.x() > w.left() + w.width() + d || p.y() < w.top() - d ||
           p.y() > w.top() + w.height() + d;
}

GestureTracker::Action GestureTracker::track(QPoint p, std::int64_t nowMs, const std::optional<QRect>& quickButtons) {
    if (quickButtons) return BeyondQuickButtons(*quickButtons, p) ? Action::CloseQuickButtons : Action::None;

    if (nowMs - lastReversalMs_ > kGestureResetMs) {
        movingRight_ = false;
        movingDown_ = false;
        record_ = QString::fromLatin1(kGestureRecordEmpty);
    }
    bool complete = false;
    if (p.x() != last_.x()) {
        const bool right = last_.x() < p.x();
        if (right != movingRight_) complete = reversal(u'X', nowMs) || complete;
        movingRight_ = right;
    }
    if (p.y() != last_.y()) {
        const bool down = last_.y() < p.y();
        if (down != movingDown_) complete = reversal(u'Y', nowMs) || complete;
        movingDown_ = down;
    }
    last_ = p;
    return complete ? Action::ShowQuickButtons : Action::None;
}

bool GestureTracker::reversal(QChar letter, std::int64_t nowMs) {
    record_ = (letter + record_).left(kGestureRecordLength);
    lastReversalMs_ = nowMs;
    if (record_ != QLatin1String(kGesturePattern)) return false;
    record_ = QString::fromLatin1(kGestureRecordEmpty);
    return true;
}

} // namespace telvarin::viewer
