#pragma once
// FolderBrowser: the folder listing of the main window. It owns the file list
// (`lvArchivos`, a FileListModel), the selection the list view shows (a
// QItemSelectionModel on that model, single selection) and the parked rows of
// the search filter (`lvHidden`, plain records), and works on the browser's
// part of the state (BrowserState).
//
// Wiring in the window:
//   FolderBrowser browser(state.browser, iconProvider);  // both outlive the browser
//   browser.setHooks(&hooks);                            // the controller's ListingHooks
//   lvArchivos->setModel(browser.model());
//   lvArchivos->setSelectionModel(browser.selection());
//   lvArchivos->setSelectionMode(QAbstractItemView::SingleSelection);
//   lvArchivos->setUniformItemSizes(true);
//   connect(&browser, &FolderBrowser::entrySelected, ...)   // opening
//   connect(&browser, &FolderBrowser::selectionLost, ...)   // stop showing
//
// Selection notifications: entrySelected(row) whenever a different entry
// becomes the selected one (by the view or by the calls below), and
// selectionLost() whenever an entry was selected and none is any more: also
// when a listing replaces the rows, and when the search filter hides the
// selected entry. Bulk changes that keep the selected entry in the list (the
// search filter, sorting) announce nothing. Selecting also sets the window
// caption through ListingHooks::setWindowCaption.
//
// Paths: absolute, "/"-separated, folders end in "/"; names decoded losslessly
// (platform/native_path.h). Thread: user-interface thread only.

#include <QItemSelectionModel>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "browser/date_reader.h"
#include "browser/file_list_model.h"
#include "browser/listing_hooks.h"

namespace telvarin {
struct BrowserState;
}
namespace telvarin::platform {
class IconProvider;
}

namespace telvarin::browser {

// Once the image list holds more icons than this, the next listing empties it
// (a single listing may still grow it beyond).
inline constexpr int kIconCacheLimit = 50;

// How many folders are remembered as dated in this run (a re-listing of one
// of them is dated at once from the date cache).
inline constexpr std::size_t kDatedFoldersKept = 1000;

class FolderBrowser final : public QObject {
    Q_OBJECT
public:
    FolderBrowser(BrowserState& state, platform::IconProvider& icons, QObject* parent = nullptr);
    ~FolderBrowser() override;

    // nullptr restores the do-nothing hooks. The hooks must outlive their use.
    void setHooks(ListingHooks* hooks);

    FileListModel* model() { return &model_; }
    const FileListModel* model() const { return &model_; }
    QItemSelectionModel* selection() { return &selection_; }
    // lvHidden: rows parked by the search filter, in the order they were parked.
    const std::vector<FileListModel::Row>& hidden() const { return hidden_; }
    // The name values of the last listing's files (hidden and ignored included).
    const std::vector<double>& nameValues() const { return nameValues_; }

    // Makes the folder of `path` current and rebuilds the list: `path` itself
    // when it ends in "/", else its folder part; a doubled "/" at the end
    // collapses. Selects nothing. A folder that cannot be read lists empty. A
    // path without any "/" (nothing listed yet) makes currentFolder empty and
    // the list empty; nothing is read.
    void ListFolder(const QString& path);

    // Lists the folder of `path` unless it is already current, then selects the
    // entry `path` names (FindEntry); else the first entry.
    // A folder path ending in "/" lists that folder with its first entry selected.
    void OpenPath(const QString& path);

    // The row of the entry a name stands for: the one spelled exactly so,
    // else the first equal to it ignoring the case of a to z, else the first
    // that begins with it so; -1 when none does.
    int FindEntry(const QString& name) const;

    // Lists currentFolder again and selects the entry of the previously
    // selected name (FindEntry). After the encrypted-files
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
    // mnuOrdenFecha: inverts dateOrder, then relists (keeping the selection).
    void mnuDateOrderClick();

    // The order of the files now: by date when dateOrder is on, else as
    // smartOrder and the scatter say.
    FileOrder fileOrder() const;

    // Sorts the list with CompareEntries in fileOrder(), keeping the
    // selection on its row.
    void SortEntries();

    // Date order: whether the dates of the listed folder are still being read
    // (a large folder; the list stands in name order meanwhile). When they
    // come, the list is sorted by them; a walk that had just selected the
    // first (or last) entry, and is still on it, goes to the new first (or
    // last). For tests and benchmarks: waitForDates() blocks until they are in.
    bool datesPending() const;
    void waitForDates();

    // Moves row `row` to lvHidden / every lvHidden row back to the list's end.
    void HideEntry(int row);
    void RestoreHiddenEntries();
    // Moves every row for which `hide(row)` is true to lvHidden, in list
    // order, as one model operation; the selection stays on its entry when
    // that entry is kept.
    void HideEntries(const std::function<bool(int row)>& hide);

    // Selection: the selected row (-1: none); select a row (clears any other
    // selection and makes it the current row); nothing selected.
    int selectedRow() const;
    QString selectedCaption() const;
    void selectRow(int row);
    // Selects the row and scrolls it into view (the walk's way of selecting).
    void selectAndScroll(int row);
    void clearSelection();

    // A folder-wide command walks the list (browser/folder_walk.h): the list
    // is locked while one runs, and whoever re-lists or moves the selection
    // on its own (a slideshow) waits for walkEnded() or stops at
    // walkStarted(). Walks may nest; both signals come for the outermost one.
    void beginWalk();
    void endWalk();
    bool walking() const { return walks_ > 0; }

    // "Telvarin© Graphic Viewer (" + currentFolder + selected caption + ")".
    QString WindowCaption() const;
    // Sends WindowCaption() to the hooks.
    void refreshCaption();

signals:
    void entrySelected(int row);
    void selectionLost();
    void walkStarted();
    void walkEnded();

private:
    void ScanFolder(const QString& folder, std::vector<FileListModel::Row>& rows);
    // Date order: dates the files of `rows` at once (a small folder) or
    // starts the reading in the background (a large one).
    void dateRows(std::vector<FileListModel::Row>& rows, const std::vector<std::string>& folders);
    void datesRead(const std::vector<std::string>& names, const std::vector<std::int64_t>& dates);
    // Whether every one of `folders` was dated in this run; noting it.
    bool datedBefore(const std::vector<std::string>& folders) const;
    void noteDated(const std::vector<std::string>& folders);
    // The icon of `folder` + `name` (either may be empty), cached under `key`.
    int iconIndexForKey(const std::string& key, const QString& folder, const QString& name);
    void revealSelected(int row);
    void syncIconIndex();
    // Announces the selection if it differs from the last one announced.
    void announceSelection();
    // Runs `change` with the view's selection signals not announced, then
    // announces the outcome once.
    template <typename F>
    void withOneAnnouncement(F&& change);

    BrowserState& state_;
    platform::IconProvider& icons_;
    ListingHooks defaultHooks_;
    ListingHooks* hooks_;
    FileListModel model_;
    QItemSelectionModel selection_;
    std::vector<FileListModel::Row> hidden_;
    std::vector<double> nameValues_;
    // Mirrors state_.iconKeys (key in UTF-8 to index) for constant-time look-up.
    std::unordered_map<std::string, int> iconIndex_;
    // The entry last announced: its row and caption; -1 when none.
    int announcedRow_ = -1;
    QString announcedCaption_;
    bool announcing_ = true;
    // The dates read during the run, so that a re-listing costs a stat a
    // file; declared before the reader, whose thread uses it.
    std::unique_ptr<metadata::DateCache> dateCache_;
    // Folders (bytes of their paths) whose dates were read in this run, so a
    // re-listing dates them at once from the cache; emptied past a bound.
    std::unordered_set<std::string> datedFolders_;
    DateReader dates_;
    // The walk's selection of the first (1) or last (-1) entry while dates
    // were pending, and the entry it selected.
    int edgeSide_ = 0;
    QString edgeCaption_;
    int walks_ = 0;
};

} // namespace telvarin::browser
