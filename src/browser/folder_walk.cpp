#include "browser/folder_walk.h"

#include "browser/listing.h"
#include "state/browser_state.h"

namespace telvarin::browser {

FolderWalk::FolderWalk(FolderBrowser& list, BrowserState& state, Opening opening)
    : list_(list), state_(state), folder_(state.currentFolder), suppress_(opening == Opening::Suppressed) {
    list_.beginWalk();
    if (suppress_) {
        lockedBefore_ = state_.selectionLocked;
        state_.selectionLocked = true;
    }
    const FileListModel& m = *list_.model();
    entries_.reserve(static_cast<std::size_t>(m.count()));
    for (int row = 0; row < m.count(); ++row) entries_.push_back({m.caption(row), m.entry(row).kind});
    selected_ = list_.selectedRow();
}

FolderWalk::~FolderWalk() {
    if (!restored_) restoreSelection();
    if (suppress_) state_.selectionLocked = lockedBefore_;
    list_.endWalk();
}

int FolderWalk::rowOf(std::size_t i) const {
    if (i >= entries_.size() || state_.currentFolder != folder_) return -1;
    const FileListModel& m = *list_.model();
    const QString& name = entries_[i].name;
    const long guess = static_cast<long>(i) + shift_;
    if (guess >= 0 && guess < m.count() && m.caption(static_cast<int>(guess)) == name) return static_cast<int>(guess);
    for (int row = 0; row < m.count(); ++row) {
        if (m.caption(row) != name) continue;
        shift_ = row - static_cast<long>(i);
        return row;
    }
    return -1;
}

void FolderWalk::renamed(std::size_t i, const QString& name) {
    if (i < entries_.size()) entries_[i].name = name;
}

bool FolderWalk::restoreSelection() {
    restored_ = true;
    if (state_.currentFolder != folder_) return false;
    const int before = list_.selectedRow();
    const QString beforeName = before >= 0 ? list_.model()->caption(before) : QString();
    const int row = selected_ >= 0 ? rowOf(static_cast<std::size_t>(selected_)) : -1;
    if (row >= 0) list_.selectAndScroll(row);
    else list_.clearSelection();
    const int after = list_.selectedRow();
    return after != before || (after >= 0 && list_.model()->caption(after) != beforeName);
}

} // namespace telvarin::browser
