#pragma once
// What the application shell decides on: visits, AutoHide and the start-up
// questions.
//
// visiting / returnPath form a small state machine:
//   at home (visiting false)      -- start without a path; any navigation
//   visiting, returnPath set      -- a hand-over while at home; AutoHide goes
//                                    back to returnPath and hides
//   visiting, returnPath empty    -- a path on the command line; AutoHide ends
//                                    the program

#include <QString>

namespace telvarin {

struct ShellState {
    bool pointerEntered = false;  // pointer inside the window since it was last hidden
    bool visiting = false;        // shown file came from outside and the user has not navigated since
    QString returnPath;           // file or folder shown before a hand-over; empty: none
    bool showPending = false;     // window about to be shown (prompts may appear while still hidden)
    int monitorCount = 1;         // number of monitors at start: suffix of the placement settings
    bool autoHide = false;        // hide when the pointer leaves (settings)
    bool askInstall = true;       // offer installing (settings)
    bool askUpgrade = true;       // offer upgrading to this version (settings)
    int languageSetting = 0;      // "Idioma": 0 the desktop's, 1 Spanish, 2 English (settings; next start)
};

} // namespace telvarin
