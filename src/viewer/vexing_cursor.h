#pragma once
// The vexing cursor: a pointer resting over the picture while the user steps
// through pictures with the keyboard is in the way. After the third opening
// in a row that finds it there (counted by vexingCount) it glides a quarter
// of the way into the file list; in full screen it glides to the screen's
// right edge after every opening. A click on the picture, a restore of the
// window, a pointer found elsewhere and every glide start the count again.
//
// The decision and the glide's path; the controller moves the pointer along
// it on a timer.
//
// Units: screen pixels, milliseconds. Pure logic, any thread.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace telvarin::viewer {

inline constexpr int kVexingOpenings = 3;  // openings in a row under the pointer that start a glide
inline constexpr int kVexingGlideSteps = 40;  // the glide is steps 0 ... 40

struct VexingInput {
    bool optionOn = false;         // mnuMoveVexingCursor is checked
    bool gliding = false;          // a glide runs (the busy mark)
    bool quickButtonsOpen = false;
    bool pointerMovable = true;    // the display server lets the program move the pointer
    bool fullScreen = false;
    QRect pictureArea;             // Panel, on screen
    QRect list;                    // lvArchivos, on screen
    QRect screen;                  // the screen the window is on
    QPoint pointer;
};

struct VexingDecision {
    int count = 0;                 // the new vexingCount
    std::optional<int> targetX;    // glide along the pointer's row to this x
};

// One picture opening. count: vexingCount before it. Nothing changes, count
// included, while the option is off, a glide runs, the quick buttons are open
// or the pointer cannot be moved.
VexingDecision DecideVexingMove(const VexingInput& in, int count);

struct GlideStep {
    QPoint pointer;  // where the pointer is put
    int waitMs;      // the pause after it, events handled meanwhile
};

// The 41 steps from `from` to x = targetX on from's row: step i puts the
// pointer at x0 + i * (targetX - x0) / 40 (the product first, the quotient
// truncated toward zero) and waits 7 ms for the first four steps, 15 ms for
// the last five and 4 ms between: slow, fast, slow.
std::vector<GlideStep> VexingGlide(QPoint from, int targetX);

} // namespace telvarin::viewer
