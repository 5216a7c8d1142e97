#pragma once
// When full screen starts and ends. Full screen shows the picture area alone
// on a black borderless window over the screen the main window is on; the
// controller switches it (SetFullScreen) and opens the picture again for the
// new area. These are the rules of which event switches it which way, apart
// from the switching itself, so that each rule is stated once.
//
// Pure logic, any thread.

#include "state/view_state.h"

namespace telvarin::viewer {

// What asks for a change of full screen.
enum class FullScreenCause {
    ShiftEnter,      // the key: on and off for a picture, the player's own full screen for a video
    Button,          // sbFullScreen, and the "-FULLSCREEN" switch at start: on
    Backspace,       // after going up a folder: off
    PanelLeftClick,  // a left click on the picture area outside the picture: off
    CheckMessage,    // WM_CHECK_FULLSCREEN after a climb: off unless a file is selected
};

enum class FullScreenAction {
    None,
    Enter,
    Leave,
    PlayerFullScreen,  // the player's own full-screen mode on; the program's stays as it is
};

// The action for `cause` in the state `view`; fileSelected: the selected
// entry is a file (false also when nothing is selected). Entering while on
// and leaving while off do nothing: a second full-screen window would hide
// the first, and leaving would restore a window that never went.
FullScreenAction FullScreenActionFor(FullScreenCause cause, const ViewState& view, bool fileSelected);

// After full screen changed, the picture is opened again for its new area
// (zoom and pan are lost): only when the area holds a picture.
inline bool ReopensAfterSwitch(const ViewState& view) {
    return view.contentKind == ContentKind::Picture;
}

} // namespace telvarin::viewer
