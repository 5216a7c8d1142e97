#pragma once
// What the folder listing asks of the main window. The window implements the
// members it has controls for; every default does nothing, so logic tests and
// tools can list folders with no window at all.
//
// Thread: called on the user-interface thread, from inside the listing calls.

#include <QString>

namespace telvarin::browser {

class ListingHooks {
public:
    virtual ~ListingHooks() = default;

    // The floating EXIF and position labels over the picture are hidden at
    // every listing (they describe the previous picture).
    virtual void hideFloatingLabels() {}
    // Full screen only: show the listed folder's name banner.
    virtual void showFolderBanner(const QString& folder) { (void)folder; }
    // The hint of sbChooseFolder: "Actual: " + the listed folder.
    virtual void setChooseFolderHint(const QString& hint) { (void)hint; }
    // The main window's caption (FolderBrowser::WindowCaption()).
    virtual void setWindowCaption(const QString& caption) { (void)caption; }
    // The encrypted-file indicator's hint (the lock icon); the caption is set
    // separately through setWindowCaption.
    virtual void refreshEncryptionIndicator() {}

    // The search box. Called after the new rows are in place: when the search
    // box is active, a non-empty searchText() asks for applySearchFilter(),
    // an empty one for hideSearch().
    virtual QString searchText() const { return {}; }
    virtual void applySearchFilter() {}
    virtual void hideSearch() {}

    // The folder watcher follows the listed folder.
    virtual void restartWatcher(const QString& folder) { (void)folder; }

    // The check mark of mnuSmartOrder.
    virtual void setSmartOrderChecked(bool checked) { (void)checked; }

    // The list view: scroll a row into view; whether the window is shown (the
    // list takes the keyboard focus only then); give the list the keyboard focus.
    virtual void scrollToRow(int row) { (void)row; }
    virtual bool windowVisible() const { return false; }
    virtual void focusList() {}
};

} // namespace telvarin::browser
