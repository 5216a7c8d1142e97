#include "viewer/full_screen.h"

namespace telvarin::viewer {

FullScreenAction FullScreenActionFor(FullScreenCause cause, const ViewState& view, bool fileSelected) {
    const auto leaveIfOn = view.fullScreen ? FullScreenAction::Leave : FullScreenAction::None;
    switch (cause) {
    case FullScreenCause::ShiftEnter:
        if (view.contentKind == ContentKind::Video) return FullScreenAction::PlayerFullScreen;
        return view.fullScreen ? FullScreenAction::Leave : FullScreenAction::Enter;
    case FullScreenCause::Button:
        return view.fullScreen ? FullScreenAction::None : FullScreenAction::Enter;
    case FullScreenCause::Backspace:
    case FullScreenCause::PanelLeftClick:
        return leaveIfOn;
    case FullScreenCause::CheckMessage:
        // The walk climbed and ended on a folder entry or in an empty folder:
        // nothing to look at full screen.
        return fileSelected ? FullScreenAction::None : leaveIfOn;
    }
    return FullScreenAction::None;
}

} // namespace telvarin::viewer
