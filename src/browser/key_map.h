#pragma once
// lvArchivosKeyDown: the one key dispatcher. Whatever has the keyboard (the
// list, lvHidden, the full-screen window, the player), a key press comes here
// as a Qt key code and a modifier set, and the first matching row of one
// table says which command runs and whether the key is consumed (an
// unconsumed key also takes its ordinary effect in the list: Home, End, the
// page keys, typing a name).
//
// Modifiers are Shift, Ctrl and Alt; others (keypad, Meta) are ignored. While a
// caption of the list is being edited, every key after Escape belongs to the
// editor; Delete and Shift+Delete act only on a selected entry.
// "Exactly Alt" means the set {Alt} and nothing else; "with Shift" means Shift
// is in the set whatever else is.
//
// In the thumbnail view (KeyContext::grid) the arrows walk the grid: Left and
// Right move one entry (MoveUp1, MoveDown1), Up and Down a line of the grid
// (MoveUpRow, MoveDownRow); every other key acts as in the list.
//
// Pure functions; the controller runs the command.

#include <Qt>

#include <span>

#include "browser/commands.h"

namespace telvarin::browser {

enum class ModifierRule {
    Any,
    ExactlyShift,
    NotExactlyShift,  // the "other" row after an "exactly Shift" one
    WithShift,
    WithoutShift,
    ExactlyCtrl,
    ExactlyAlt,
    ExactlyCtrlAlt,
    WithoutAlt,
};

struct KeyRow {
    int key;              // Qt::Key
    ModifierRule modifiers;
    Command command;
    bool consumed;
};

// The table, in the order the dispatcher tests it.
std::span<const KeyRow> KeyMapRows();

// What the dispatcher knows of the list at the moment of the key.
struct KeyContext {
    bool editingCaption = false;  // a caption of lvArchivos is being edited
    bool entrySelected = false;
    bool grid = false;            // the list is drawn as a grid of thumbnails
};

struct KeyDispatch {
    Command command = Command::None;
    bool consumed = false;
};

// Only Shift, Ctrl and Alt of `modifiers` count.
Qt::KeyboardModifiers RelevantModifiers(Qt::KeyboardModifiers modifiers);

bool ModifiersMatch(ModifierRule rule, Qt::KeyboardModifiers modifiers);

// The first row that matches; Command::None (not consumed) when none does.
KeyDispatch lvArchivosKeyDown(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context);

// The player's shift state (1 Shift, 2 Ctrl, 4 Alt) as the dispatcher's
// modifiers: exactly one of those values maps to its modifier, anything else
// (combinations included) to none.
Qt::KeyboardModifiers PlayerShiftToModifiers(int shift);

} // namespace telvarin::browser
