// The controller's side of full screen, the quick buttons and the pointer
// tools: SetFullScreen and the events that switch it, the gesture on the
// AutoHide tick, the pixel readout and graph, and the vexing cursor.

#include "app/viewer.h"

#include "app/viewer_fullscreen.h"
#include "browser/folder_banner.h"
#include "browser/listing.h"
#include "platform/media_player.h"
#include "viewer/full_screen.h"
#include "viewer/tool_windows.h"

namespace telvarin {

void Viewer::initScreenTools() {
    tools_ = std::make_unique<ScreenTools>();
    connect(&tools_->glideTimer, &QTimer::timeout, this, &Viewer::glideOn);
}

void Viewer::switchFullScreen(viewer::FullScreenCause cause) {
    const int row = browser_->selectedRow();
    const bool fileSelected = row >= 0 && browser_->model()->entry(row).kind == browser::EntryKind::File;
    switch (viewer::FullScreenActionFor(cause, state_.view, fileSelected)) {
    case viewer::FullScreenAction::Enter: SetFullScreen(true); break;
    case viewer::FullScreenAction::Leave: SetFullScreen(false); break;
    case viewer::FullScreenAction::PlayerFullScreen: player_->setFullScreen(true); break;
    case viewer::FullScreenAction::None: break;
    }
}

void Viewer::SetFullScreen(bool on) {
    state_.view.fullScreen = on;
    // The area changes size while it moves: one fit for the switch, below.
    tools_->switching = true;
    if (on) {
        window_.toolWindows().enterFullScreen();
    } else {
        closeFullScreenWindow();
        state_.shell.pointerEntered = false;
        ShowFromTray();
    }
    tools_->switching = false;
    // The picture fitted to its new area: the decode held serves when it has
    // the pixels for it; else it stands in while the worker decodes the file
    // at the scale that covers the new size.
    if (viewer::ReopensAfterSwitch(state_.view)) opener_->OpenPictureForNewArea();
}

bool Viewer::switchingFullScreen() const {
    return tools_->switching;
}

void Viewer::closeFullScreenWindow() {
    state_.view.fullScreen = false;
    banner_->finish();
    window_.leaveFullScreen();
}

// ---- the quick buttons ------------------------------------------------------

void Viewer::TrackGesture() {
    viewer::ToolWindows& tools = window_.toolWindows();
    const QPoint pointer = window_.pointerPos();
    switch (tools_->gesture.track(pointer, tools_->clock.elapsed(), tools.quickButtonsRect())) {
    case viewer::GestureTracker::Action::ShowQuickButtons: ShowQuickButtons(pointer); break;
    case viewer::GestureTracker::Action::CloseQuickButtons: tools.closeQuickButtons(); break;
    case viewer::GestureTracker::Action::None: break;
    }
}

void Viewer::ShowQuickButtons(QPoint pointer) {
    window_.toolWindows().showQuickButtons(viewer::QuickButtonsRect(pointer));
}

// ---- the pixel readout and the graph ---------------------------------------

void Viewer::pointerTools(bool shift) {
    window_.toolWindows().setPictureCursor(shift);
    if (shift) ShowPixelUnderPointer();
    else HideGraph();
}

void Viewer::ShowPixelUnderPointer() {
    viewer::ToolWindows& tools = window_.toolWindows();
    tools.showGraphSample(tools.pixelAt(window_.pointerPos()));
}

void Viewer::HideGraph() {
    window_.toolWindows().hideGraph();
}

// ---- the vexing cursor -------------------------------------------------------

void Viewer::moveVexingCursor() {
    viewer::ToolWindows& tools = window_.toolWindows();
    viewer::VexingInput in;
    in.optionOn = window_.menuChecked(MenuCheck::MoveVexingCursor);
    in.gliding = tools_->gliding();
    in.quickButtonsOpen = tools.quickButtonsRect().has_value();
    in.pointerMovable = tools.pointerMovable();
    in.fullScreen = state_.view.fullScreen;
    in.pictureArea = tools.pictureAreaRect();
    in.list = tools.listRect();
    in.screen = tools.screenRect();
    in.pointer = window_.pointerPos();
    const viewer::VexingDecision d = viewer::DecideVexingMove(in, state_.view.vexingCount);
    state_.view.vexingCount = d.count;
    if (!d.targetX) return;
    // On a timer rather than in a loop that handles events between steps: the
    // openings the user asks for meanwhile run as they come, and the glide
    // under way keeps any of them from starting another.
    tools_->glide = viewer::VexingGlide(in.pointer, *d.targetX);
    tools_->glideStep = 0;
    glideOn();
}

void Viewer::glideOn() {
    ScreenTools& s = *tools_;
    if (s.glideStep >= s.glide.size()) {
        s.glide.clear();
        state_.view.vexingCount = 0;
        return;
    }
    const viewer::GlideStep& step = s.glide[s.glideStep++];
    window_.toolWindows().movePointer(step.pointer);
    s.glideTimer.start(step.waitMs);
}

} // namespace telvarin
