#pragma once
// FolderBrowser: the folder listing of the main window. It owns the file list
// (`lvArchivos`, a FileListModel), the selection the list view shows (a
// QItemSelectionModel on that model, single selection) and the parked rows of
// the search filter (`lvHidden`, plain records), and works on the shared
// ViewerState: currentFolder, iconKeys, showEncrypted, ignoredExtensions,
// joinFolder1/joinFolder2/joinedView, smartOrder, nameDeviation,
// alphabeticalByDeviation, encryptedFilterToggled, searchActive, fullScreen,
// folderPassword/forgetPasswordOnLeave.
//
// Wiring in the window:
//   FolderBrowser browser(state, iconProvider);      // both outlive the browser
//   browser.setHooks(&windowHooks);                  // a ListingHooks of the window
//   lvArchivos->setModel(browser.model());
//   lvArchivos->setSelectionModel(browser.selection());
//   lvArchivos->setSelectionMode(QAbstractItemView::SingleSelection);
//   lvArchivos->setUniformItemSizes(true);
//   connect(browser.selection(), &QItemSelectionModel::selectionChanged, ...)  // opening
// Selecting a row (by the view or by the calls below) sets the window caption
// through ListingHooks::setWindowCaption. A listing clears the selection
// without a selectionChanged signal (a model reset); callers then select, as
// OpenPath does, and that selection is the one that opens the entry.
//
// Paths: absolute, "/"-separated, folders end in "/". Thread: user-interface
// thread only.

#include <QItemSelectionModel>
#include <QObject>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

#include "browser/file_list_model.h"
#include "browser/listing_hooks.h"

namespace telvarin {
struct ViewerState;
}
namespace telvarin::platform {
class IconProvider;
}

namespace telvarin::browser {

// Once the image list holds more icons than this, the next listing empties it
// (a single listing may still grow it beyond).
inline constexpr int kIconCacheLimit = 50;

class FolderBrowser final : public QObject {
    Q_OBJECT
public:
    FolderBrowser(ViewerState& state, platform::IconProvider& icons, QObject* parent = nullptr);
    ~FolderBrowser() override;

    // nullptr restores the do-nothing hooks. The hooks must outlive their use.
    void setHooks(ListingHooks* hooks);

    FileListModel* model() { return &model_; }
    const FileListModel* model() const { return &model_; }
    QItemSelectionModel* selection() { return &selection_; }
    // lvHidden: rows parked by the search filter, in the order they were parked.
    std::vector<FileListEntry>& hidden() { return hidden_; }
    // The name values of the last listing's files (hidden and ignored included).
    const std::vector<double>& nameValues() const { return nameValues_; }

    // Makes the folder of `path` current and rebuilds the list: `path` itself
    // when it ends in "/", else its folder part; a doubled "/" at the end
    // collapses. Selects nothing. A folder that cannot be read lists empty. A
    // path without any "/" (nothing listed yet) makes currentFolder empty and
    // the list empty; nothing is read.
    void ListFolder(const QString& path);

    // Lists the folder of `path` unless it is already current, then selects the
    // entry `path` names: the first whose caption equals the name ignoring the
    // case of a to z, else the first that begins with it; else the first entry.
    // A folder path ending in "/" lists that folder with its first entry selected.
    void OpenPath(const QString& path);

    // Lists currentFolder again and selects the entry of the previously
    // selected name (see OpenPath for the match). After the encrypted-files
    // filter was switched (encryptedFilterToggled), a selected encrypted name
    // gives way to the nearest earlier entry not ending in "_"; the flag is cleared.
    void RelistKeepingSelection();

    // The image-list index of the small icon of `path`, fetched from the icon
    // provider once per cache key: the extension in capitals (dot included),
    // "FOLDER" without one, the whole name in capitals (without a trailing "_")
    // for ".EXE" and ".ICO". -1 when the provider has no icon.
    int IconIndexFor(const QString& path);

    // The cache key IconIndexFor uses for a name or path.
    static QString IconKeyFor(const QString& nameOrPath);

    // mnuSmartOrder: inverts smartOrder and its check mark, then relists.
    void mnuSmartOrderClick();

    // Sorts the list with CompareEntries under the current switch and scatter,
    // keeping the selection on its row.
    void SortEntries();

    // Moves row `row` to lvHidden / every lvHidden row back to the list's end.
    void HideEntry(int row);
    void RestoreHiddenEntries();

    // Selection: the selected row (-1: none); select a row (clears any other
    // selection and makes it the current row); nothing selected.
    int selectedRow() const;
    QString selectedCaption() const;
    void selectRow(int row);
    void clearSelection();

    // "Telvarin© Graphic Viewer (" + currentFolder + selected caption + ")".
    QString WindowCaption() const;
    // Sends WindowCaption() to the hooks.
    void refreshCaption();

private:
    void ScanFolder(const QString& folder, std::vector<FileListModel::Row>& rows);
    // The icon of `folder` + `name` (either may be empty), cached under `key`.
    int iconIndexForKey(const std::string& key, const QString& folder, const QString& name);
    int findEntryForName(const QString& name) const;
    void revealSelected(int row);
    void syncIconIndex();

    ViewerState& state_;
    platform::IconProvider& icons_;
    ListingHooks defaultHooks_;
    ListingHooks* hooks_;
    FileListModel model_;
    QItemSelectionModel selection_;
    std::vector<FileListEntry> hidden_;
    std::vector<double> nameValues_;
    // Mirrors state_.iconKeys (key in UTF-8 to index) for constant-time look-up.
    std::unordered_map<std::string, int> iconIndex_;
};

} // namespace telvarin::browser
