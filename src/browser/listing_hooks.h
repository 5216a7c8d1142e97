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

    // A listing is about to replace the current folder (the remembered
    // password may have to be forgotten).
    virtual void leavingFolder() {}
    // The floating EXIF and position labels over the picture are hidden at
    // every listing (they describe the previous picture).
    virtual void hideFloatingLabels() {}
    // A folder is being listed: in full screen its name is shown as a banner.
    virtual void showingFolder(const QString& folder) { (void)folder; }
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

    // The list view: scroll a row into view; give the list the keyboard focus
    // when it may take it (the window is shown and not in full screen).
    virtual void scrollToRow(int row) { (void)row; }
    virtual void focusListIfShown() {}
};

} // namespace telvarin::browser
