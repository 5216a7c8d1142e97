// The dispatcher against its table, row by row: which command, consumed or
// not, under which modifiers.

#include <gtest/gtest.h>

#include "browser/key_map.h"

namespace telvarin::browser {
namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Command command;
    bool consumed;
};

TEST(KeyMap, EveryRow) {
    const KeyCase cases[] = {
        {"Esc", Qt::Key_Escape, kNone, Command::Escape, true},
        {"Esc with anything", Qt::Key_Escape, kCtrl | kAlt, Command::Escape, true},
        {"F3", Qt::Key_F3, kShift, Command::ShowSearch, true},
        {"Shift+Enter", Qt::Key_Return, kShift, Command::ToggleFullScreen, true},
        {"keypad Shift+Enter", Qt::Key_Enter, kShift | Qt::KeypadModifier, Command::ToggleFullScreen, true},
        {"Enter", Qt::Key_Return, kNone, Command::EnterSelected, true},
        {"Ctrl+Shift+Enter is not exactly Shift", Qt::Key_Return, kCtrl | kShift, Command::EnterSelected, true},
        {"Ctrl alone", Qt::Key_Control, kCtrl, Command::ZoomInAtCentre, true},
        {"Ctrl with Shift held", Qt::Key_Control, kCtrl | kShift, Command::None, false},
        {"Shift+Up pans", Qt::Key_Up, kShift, Command::PanDown, true},
        {"Ctrl+Shift+Up pans", Qt::Key_Up, kCtrl | kShift, Command::PanDown, true},
        {"Up", Qt::Key_Up, kNone, Command::MoveUp1, true},
        {"Ctrl+Up", Qt::Key_Up, kCtrl, Command::MoveUp1, true},
        {"Shift+Down", Qt::Key_Down, kShift, Command::PanUp, true},
        {"Down", Qt::Key_Down, kNone, Command::MoveDown1, true},
        {"Shift+Left", Qt::Key_Left, kShift, Command::PanRight, true},
        {"Left", Qt::Key_Left, kNone, Command::MoveUp5, true},
        {"Shift+Right", Qt::Key_Right, kShift, Command::PanLeft, true},
        {"Right", Qt::Key_Right, kAlt, Command::MoveDown5, true},
        {"Backspace", Qt::Key_Backspace, kNone, Command::GoUpAndLeaveFullScreen, true},
        {"Delete", Qt::Key_Delete, kNone, Command::DeleteSelected, false},
        {"Shift+Delete deletes for good", Qt::Key_Delete, kShift, Command::DeletePermanently, false},
        {"Ctrl+Shift+Delete deletes for good", Qt::Key_Delete, kCtrl | kShift, Command::DeletePermanently, false},
        {"Ctrl+Delete is a Delete", Qt::Key_Delete, kCtrl, Command::DeleteSelected, false},
        {"F4 starts the slideshow", Qt::Key_F4, kNone, Command::Slideshow, true},
        {"Alt+F4 is the window manager's", Qt::Key_F4, kAlt, Command::None, false},
        {"F1", Qt::Key_F1, kNone, Command::HelpPage, false},
        {"F2", Qt::Key_F2, kNone, Command::RenameSelected, false},
        {"F5", Qt::Key_F5, kNone, Command::Relist, false},
        {"F6", Qt::Key_F6, kNone, Command::ForgetPassword, false},
        {"F7", Qt::Key_F7, kNone, Command::EncryptSelected, false},
        {"F8", Qt::Key_F8, kNone, Command::DecryptSelected, false},
        {"F9", Qt::Key_F9, kNone, Command::AddBookmark, false},
        {"Shift+F10", Qt::Key_F10, kShift, Command::BookmarkBackward, true},
        {"F10", Qt::Key_F10, kNone, Command::BookmarkForward, true},
        {"Ctrl+Shift+F10 goes forward", Qt::Key_F10, kCtrl | kShift, Command::BookmarkForward, true},
        {"F11", Qt::Key_F11, kNone, Command::SwitchFit, false},
        {"F12", Qt::Key_F12, kNone, Command::ToggleReadOnlyMark, false},
        {"Alt+Q", Qt::Key_Q, kAlt, Command::Rotate90Left, true},
        {"Q alone is typing", Qt::Key_Q, kNone, Command::None, false},
        {"Alt+Shift+Q is not exactly Alt", Qt::Key_Q, kAlt | kShift, Command::None, false},
        {"Alt+W", Qt::Key_W, kAlt, Command::Rotate90Right, true},
        {"Alt+S", Qt::Key_S, kAlt, Command::ShrinkToMySize, true},
        {"Alt+1: 100%", Qt::Key_1, kAlt, Command::ZoomToActualSize, true},
        {"1 alone is typing", Qt::Key_1, kNone, Command::None, false},
        {"Page Up", Qt::Key_PageUp, kNone, Command::PageUp, false},
        {"Page Down", Qt::Key_PageDown, kNone, Command::PageDown, false},
        {"End", Qt::Key_End, kNone, Command::SelectLast, false},
        {"Home", Qt::Key_Home, kNone, Command::SelectFirst, false},
        {"Ctrl+Alt+E", Qt::Key_E, kCtrl | kAlt, Command::ToggleExifInPicture, false},
        {"Alt+E", Qt::Key_E, kAlt, Command::ShowExifWindow, false},
        {"Alt+F", Qt::Key_F, kAlt, Command::ToggleEncryptedFilter, false},
        {"F alone is typing", Qt::Key_F, kNone, Command::None, false},
        {"Alt+M", Qt::Key_M, kAlt, Command::ToggleThumbnails, true},
        {"M alone is typing", Qt::Key_M, kNone, Command::None, false},
    };
    for (const auto& c : cases) {
        const KeyDispatch d = lvArchivosKeyDown(c.key, c.modifiers, {false, true});
        EXPECT_EQ(d.command, c.command) << c.name;
        EXPECT_EQ(d.consumed, c.consumed) << c.name;
    }
}

TEST(KeyMap, EditingACaptionAndDeleteWithoutSelection) {
    EXPECT_EQ(lvArchivosKeyDown(Qt::Key_Escape, kNone, {true, true}).command, Command::Escape)
        << "Esc comes before the editor's row";
    for (int key : {Qt::Key_Delete, Qt::Key_F2, Qt::Key_F5, Qt::Key_F10, Qt::Key_Down}) {
        const KeyDispatch d = lvArchivosKeyDown(key, kNone, {true, true});
        EXPECT_EQ(d.command, Command::None) << key;
        EXPECT_FALSE(d.consumed) << key;
    }
    EXPECT_EQ(lvArchivosKeyDown(Qt::Key_Delete, kNone, {false, false}).command, Command::None);
    EXPECT_EQ(lvArchivosKeyDown(Qt::Key_Delete, kShift, {false, false}).command, Command::None);
}

TEST(KeyMap, ArrowsWalkTheGridOfTheThumbnailView) {
    const KeyCase cases[] = {
        {"Left: the entry before", Qt::Key_Left, kNone, Command::MoveUp1, true},
        {"Right: the entry after", Qt::Key_Right, kNone, Command::MoveDown1, true},
        {"Up: a line of the grid up", Qt::Key_Up, kNone, Command::MoveUpRow, true},
        {"Down: a line of the grid down", Qt::Key_Down, kNone, Command::MoveDownRow, true},
        {"Shift+Up still pans", Qt::Key_Up, kShift, Command::PanDown, true},
        {"Shift+Right still pans", Qt::Key_Right, kShift, Command::PanLeft, true},
        {"Home as in the list", Qt::Key_Home, kNone, Command::SelectFirst, false},
        {"Page Down as in the list", Qt::Key_PageDown, kNone, Command::PageDown, false},
        {"Alt+M leaves the grid", Qt::Key_M, kAlt, Command::ToggleThumbnails, true},
    };
    KeyContext grid;
    grid.entrySelected = true;
    grid.grid = true;
    for (const auto& c : cases) {
        const KeyDispatch d = lvArchivosKeyDown(c.key, c.modifiers, grid);
        EXPECT_EQ(d.command, c.command) << c.name;
        EXPECT_EQ(d.consumed, c.consumed) << c.name;
    }
    grid.editingCaption = true;
    EXPECT_EQ(lvArchivosKeyDown(Qt::Key_Down, kNone, grid).command, Command::None) << "the editor owns the arrows";
}

TEST(KeyMap, PlayerShiftState) {
    EXPECT_EQ(PlayerShiftToModifiers(1), kShift);
    EXPECT_EQ(PlayerShiftToModifiers(2), kCtrl);
    EXPECT_EQ(PlayerShiftToModifiers(4), kAlt);
    EXPECT_EQ(PlayerShiftToModifiers(3), kNone) << "Ctrl+Shift from the player arrives with no modifiers";
    EXPECT_EQ(PlayerShiftToModifiers(0), kNone);
    EXPECT_EQ(lvArchivosKeyDown(Qt::Key_F10, PlayerShiftToModifiers(1), {}).command, Command::BookmarkBackward);
}

} // namespace
} // namespace telvarin::browser
