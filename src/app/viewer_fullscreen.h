#pragma once
// What the controller keeps for full screen and the pointer tools besides the
// state record: the gesture tracker and its clock, and the vexing-cursor
// glide under way (its steps and timer; a glide running is the busy mark).
//
// Thread: the user-interface thread.

#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <vector>

#include "viewer/gesture.h"
#include "viewer/vexing_cursor.h"

namespace telvarin {

struct ScreenTools {
    ScreenTools() {
        clock.start();
        glideTimer.setSingleShot(true);
    }

    viewer::GestureTracker gesture;
    QElapsedTimer clock;                   // the gesture's time
    std::vector<viewer::GlideStep> glide;  // the glide under way; empty: none
    std::size_t glideStep = 0;             // the next step
    QTimer glideTimer;                     // the pause after a step
    bool switching = false;                // full screen is being switched on or off

    bool gliding() const { return !glide.empty(); }
};

} // namespace telvarin
