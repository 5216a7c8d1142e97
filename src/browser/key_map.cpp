#include "browser/key_map.h"

namespace telvarin::browser {
namespace {

using M = ModifierRule;
using C = Command;

// Row 2 of the table ("any key while a caption is edited: nothing more") is
// the editing check in lvArchivosKeyDown, right after Escape.
constexpr KeyRow kRows[] = {
    {Qt::Key_Escape, M::Any, C::Escape, true},
    {Qt::Key_F3, M::Any, C::ShowSearch, true},
    {Qt::Key_Return, M::ExactlyShift, C::ToggleFullScreen, true},
    {Qt::Key_Return, M::NotExactlyShift, C::EnterSelected, true},
    {Qt::Key_Control, M::ExactlyCtrl, C::ZoomInAtCentre, true},
    {Qt::Key_Up, M::WithShift, C::PanDown, true},
    {Qt::Key_Up, M::WithoutShift, C::MoveUp1, true},
    {Qt::Key_Down, M::WithShift, C::PanUp, true},
    {Qt::Key_Down, M::WithoutShift, C::MoveDown1, true},
    {Qt::Key_Left, M::WithShift, C::PanRight, true},
    {Qt::Key_Left, M::WithoutShift, C::MoveUp5, true},
    {Qt::Key_Right, M::WithShift, C::PanLeft, true},
    {Qt::Key_Right, M::WithoutShift, C::MoveDown5, true},
    {Qt::Key_Backspace, M::Any, C::GoUpAndLeaveFullScreen, true},
    {Qt::Key_Delete, M::WithShift, C::DeletePermanently, false},
    {Qt::Key_Delete, M::Any, C::DeleteSelected, false},
    {Qt::Key_F1, M::Any, C::HelpPage, false},
    {Qt::Key_F2, M::Any, C::RenameSelected, false},
    {Qt::Key_F5, M::Any, C::Relist, false},
    {Qt::Key_F6, M::Any, C::ForgetPassword, false},
    {Qt::Key_F7, M::Any, C::EncryptSelected, false},
    {Qt::Key_F8, M::Any, C::DecryptSelected, false},
    {Qt::Key_F9, M::Any, C::AddBookmark, false},
    {Qt::Key_F10, M::ExactlyShift, C::BookmarkBackward, true},
    {Qt::Key_F10, M::NotExactlyShift, C::BookmarkForward, true},
    {Qt::Key_F11, M::Any, C::SwitchFit, false},
    {Qt::Key_F12, M::Any, C::ToggleReadOnlyMark, false},
    {Qt::Key_Q, M::ExactlyAlt, C::Rotate90Left, true},
    {Qt::Key_W, M::ExactlyAlt, C::Rotate90Right, true},
    {Qt::Key_S, M::ExactlyAlt, C::ShrinkToMySize, true},
    {Qt::Key_PageUp, M::Any, C::PageUp, false},
    {Qt::Key_PageDown, M::Any, C::PageDown, false},
    {Qt::Key_End, M::Any, C::SelectLast, false},
    {Qt::Key_Home, M::Any, C::SelectFirst, false},
    {Qt::Key_E, M::ExactlyCtrlAlt, C::ToggleExifInPicture, false},
    {Qt::Key_E, M::ExactlyAlt, C::ShowExifWindow, false},
    {Qt::Key_F, M::ExactlyAlt, C::ToggleEncryptedFilter, false},
    // Beyond the original table: F4 was free (Alt+F4 stays the window manager's).
    {Qt::Key_F4, M::WithoutAlt, C::Slideshow, true},
    {Qt::Key_M, M::ExactlyAlt, C::ToggleThumbnails, true},
    // Alt+1 was free too: 100%.
    {Qt::Key_1, M::ExactlyAlt, C::ZoomToActualSize, true},
};

// In the thumbnail view the arrows walk the grid: Left and Right one entry,
// Up and Down a line of the grid. The walk's rules stay those of the list
// (a step that would pass an end becomes 1, and the walk goes on into the
// next folder from there).
struct GridRow {
    Command list;
    Command grid;
};
constexpr GridRow kGridRows[] = {
    {C::MoveUp1, C::MoveUpRow},
    {C::MoveDown1, C::MoveDownRow},
    {C::MoveUp5, C::MoveUp1},
    {C::MoveDown5, C::MoveDown1},
};

// The numeric keypad's Enter is the same key to a user.
int normalisedKey(int key) {
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

} // namespace

std::span<const KeyRow> KeyMapRows() {
    return kRows;
}

Qt::KeyboardModifiers RelevantModifiers(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

bool ModifiersMatch(ModifierRule rule, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers m = RelevantModifiers(modifiers);
    switch (rule) {
    case M::Any: return true;
    case M::ExactlyShift: return m == Qt::ShiftModifier;
    case M::NotExactlyShift: return m != Qt::ShiftModifier;
    case M::WithShift: return m.testFlag(Qt::ShiftModifier);
    case M::WithoutShift: return !m.testFlag(Qt::ShiftModifier);
    case M::ExactlyCtrl: return m == Qt::ControlModifier;
    case M::ExactlyAlt: return m == Qt::AltModifier;
    case M::ExactlyCtrlAlt: return m == (Qt::ControlModifier | Qt::AltModifier);
    case M::WithoutAlt: return !m.testFlag(Qt::AltModifier);
    }
    return false;
}

KeyDispatch lvArchivosKeyDown(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context) {
    key = normalisedKey(key);
    bool first = true;
    for (const KeyRow& row : kRows) {
        // After the first row (Escape): a caption being edited owns the key.
        if (!first && context.editingCaption) return {};
        first = false;
        if (row.key != key || !ModifiersMatch(row.modifiers, modifiers)) continue;
        if ((row.command == C::DeleteSelected || row.command == C::DeletePermanently) && !context.entrySelected)
            return {};
        if (context.grid)
            for (const GridRow& g : kGridRows)
                if (g.list == row.command) return {g.grid, row.consumed};
        return {row.command, row.consumed};
    }
    return {};
}

Qt::KeyboardModifiers PlayerShiftToModifiers(int shift) {
    switch (shift) {
    case 1: return Qt::ShiftModifier;
    case 2: return Qt::ControlModifier;
    case 4: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace telvarin::browser
