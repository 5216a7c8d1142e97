#pragma once
// The pointer gesture that opens the quick buttons, and where that window
// sits. Drawing circles with the pointer reverses its horizontal and its
// vertical direction in turn, twice per turn: eight reversals in a row
// alternating X and Y, the newest a horizontal one, with no pause longer than
// half a second between them, open the quick-button window under the pointer.
// It closes again when the pointer goes more than 40 pixels beyond it.
//
// A state machine fed with pointer samples (screen pixels) and the time of
// each sample (milliseconds of any monotonic clock; the tests give their own).
// The main window's tick feeds it while the window is shown.
//
// Thread: the caller's; one tracker per program.

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

namespace telvarin::viewer {

// The eight latest reversals, newest first.
inline constexpr char kGesturePattern[] = "XYXYXYXY";
inline constexpr int kGestureRecordLength = 8;
// An empty record: no reversal since the last reset.
inline constexpr char kGestureRecordEmpty[] = "A";
// No reversal for longer than this starts the count again.
inline constexpr std::int64_t kGestureResetMs = 500;

// The quick-button window: its size and where it opens from the pointer, so
// that the pointer lands on its "next" button.
inline constexpr int kQuickButtonsWidth = 33;
inline constexpr int kQuickButtonsHeight = 107;
inline constexpr int kQuickButtonsLeftOfPointer = 15;
inline constexpr int kQuickButtonsAbovePointer = 70;
// Beyond this distance from the window's edges the pointer closes it.
inline constexpr int kQuickButtonsCloseDistance = 40;

// The window's screen rectangle for a gesture that ended at `pointer`.
QRect QuickButtonsRect(QPoint pointer);

// Whether the pointer lies more than kQuickButtonsCloseDistance pixels left of
// the window's left edge, right of its right edge (left + width), above its
// top or below its bottom (top + height).
bool BeyondQuickButtons(const QRect& window, QPoint pointer);

class GestureTracker {
public:
    enum class Action {
        None,
        ShowQuickButtons,   // at QuickButtonsRect(pointer)
        CloseQuickButtons,
    };

    // One sample. quickButtons: the window's screen rectangle while it exists;
    // then only its closing is decided and the gesture state rests.
    Action track(QPoint pointer, std::int64_t nowMs, const std::optional<QRect>& quickButtons);

    // The reversals recorded, newest first, at most eight; "A" when none.
    const QString& record() const { return record_; }

private:
    // Returns true when the reversal completes the gesture.
    bool reversal(QChar letter, std::int64_t nowMs);

    QPoint last_{0, 0};
    bool movingRight_ = false;
    bool movingDown_ = false;
    QString record_ = QString::fromLatin1(kGestureRecordEmpty);
    // Long ago: the first sample starts from a reset.
    std::int64_t lastReversalMs_ = std::numeric_limits<std::int64_t>::min() / 2;
};

} // namespace telvarin::viewer
