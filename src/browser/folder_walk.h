#pragma once
// FolderWalk: the frame of a folder-wide command that goes through the list
// entry by entry (encrypt or decrypt the whole folder, shrink the whole
// folder). A progress box or a prompt runs the event loop in the middle of
// such a command, and a re-listing then (the folder watcher's, for the very
// files the command changes) would move the rows under it. So, while a walk
// lives:
//
//  - the list is locked (FolderBrowser::beginWalk): whoever re-lists holds
//    the re-listing back until FolderBrowser::walkEnded();
//  - entries() is the list as it stood when the walk started; the command
//    goes by those names and asks rowOf(i) where entry i is now, never
//    counting rows;
//  - at its end the entry selected at the start is selected again, found by
//    its name (the new one, when the command reported a rename through
//    renamed()); when nothing was selected, nothing is.
//
// With Opening::Suppressed, selectionLocked is set for the walk's life:
// selecting an entry then opens nothing.
//
//   FolderWalk walk(browser, state.browser, FolderWalk::Opening::Suppressed);
//   for (std::size_t i = 0; i < walk.entries().size(); ++i) {
//       const int row = walk.rowOf(i);
//       if (row < 0 || walk.entries()[i].kind == EntryKind::Folder) continue;
//       browser.selectRow(row);
//       ...
//   }   // the destructor restores the selection and unlocks the list
//
// Thread: user-interface thread.

#include <QString>

#include <cstddef>
#include <vector>

#include "browser/ordering.h"

namespace telvarin {
struct BrowserState;
}

namespace telvarin::browser {

class FolderBrowser;

class FolderWalk {
public:
    enum class Opening { Suppressed, Allowed };
    struct Entry {
        QString name;
        EntryKind kind = EntryKind::File;
    };

    // Both must outlive the walk.
    FolderWalk(FolderBrowser& list, BrowserState& state, Opening opening);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The listed folder when the walk started (ends in "/").
    const QString& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The row of entry i now, found by its exact name; -1 when it is no
    // longer listed or another folder is listed now.
    int rowOf(std::size_t i) const;
    // Entry i now has this name (the command renamed it).
    void renamed(std::size_t i, const QString& name);

    // Whether an entry was selected when the walk started.
    bool hadSelection() const { return selected_ >= 0; }
    // Selects the entry selected at the start again (and scrolls to it), or
    // selects nothing when none was or it is gone; true when that changed
    // the selection. The destructor does it when the command has not.
    bool restoreSelection();

private:
    FolderBrowser& list_;
    BrowserState& state_;
    QString folder_;
    std::vector<Entry> entries_;
    long selected_ = -1;            // index into entries_, -1: none
    bool restored_ = false;
    bool lockedBefore_ = false;     // selectionLocked as the walk found it
    bool suppress_ = false;
    // The last row found minus its index: the rows keep their places unless
    // something changed the list, so the next look-up tries there first.
    mutable long shift_ = 0;
};

} // namespace telvarin::browser
