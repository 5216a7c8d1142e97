#include "browser/listing.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>

#include "browser/paths.h"
#include "metadata/date_cache.h"
#include "platform/file_attributes.h"
#include "platform/icon_provider.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "text/cp1252.h"

namespace telvarin::browser {
namespace {

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return out;
}

std::string_view extensionOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The icon-cache key of a name (no "/"), in UTF-8.
std::string iconKeyOf(std::string_view name)
{
    const std::string_view ext = extensionOf(name);
    if (ext.empty()) return "FOLDER";
    std::string key = upperAscii(ext);
    // Programs and icon files each show their own picture, so they are cached
    // by their whole name.
    if (key == ".EXE" || key == ".ICO") {
        key = upperAscii(name);
        if (!key.empty() && key.back() == '_') key.pop_back();
    }
    return key;
}

// A doubled separator at the end (what a folder chooser returns for "/")
// collapses, so that currentFolder ends in exactly one "/".
QString collapseTrailingSeparators(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1String("//"))) folder.chop(1);
    return folder;
}

QString withTrailingSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

FolderBrowser::FolderBrowser(BrowserState& state, platform::IconProvider& icons, QObject* parent)
    : QObject(parent), state_(state), icons_(icons), hooks_(&defaultHooks_), model_(state),
      selection_(&model_), dateCache_(std::make_unique<metadata::DateCache>()), dates_(*dateCache_)
{
    connect(&selection_, &QItemSelectionModel::selectionChanged, this, [this] {
        refreshCaption();
        announceSelection();
    });
}

void FolderBrowser::announceSelection()
{
    if (!announcing_) return;
    const int row = selectedRow();
    if (row < 0) {
        if (announcedRow_ < 0) return;
        announcedRow_ = -1;
        announcedCaption_.clear();
        emit selectionLost();
        return;
    }
    const QString& caption = model_.caption(row);
    if (row == announcedRow_ && caption == announcedCaption_) return;
    announcedRow_ = row;
    announcedCaption_ = caption;
    emit entrySelected(row);
}

template <typename F>
void FolderBrowser::withOneAnnouncement(F&& change)
{
    const bool had = announcedRow_ >= 0;
    const QString before = announcedCaption_;
    announcing_ = false;
    change();
    announcing_ = true;
    // The same entry, only moved to another row, is no new selection.
    const int row = selectedRow();
    if (had && row >= 0 && model_.caption(row) == before) {
        announcedRow_ = row;
        return;
    }
    announceSelection();
}

FolderBrowser::~FolderBrowser() = default;

void FolderBrowser::setHooks(ListingHooks* hooks)
{
    hooks_ = hooks != nullptr ? hooks : &defaultHooks_;
}

void FolderBrowser::ListFolder(const QString& path)
{
    hooks_->leavingFolder();

    const QString folder =
        collapseTrailingSeparators(path.endsWith(u'/') ? path : FolderOfPath(path));
    state_.currentFolder = folder;

    hooks_->hideFloatingLabels();
    hooks_->showingFolder(folder);
    hooks_->setChooseFolderHint(QCoreApplication::translate("browser", "Actual: ") + folder);

    hidden_.clear();
    if (model_.iconCount() > kIconCacheLimit) {
        model_.clearIcons();
        state_.iconKeys.clear();
        iconIndex_.clear();
    }
    nameValues_.clear();
    nameValues_.reserve(100);

    std::vector<FileListModel::Row> rows;
    std::vector<std::string> folders;  // where the rows' files are, for their dates
    dates_.cancel();
    edgeSide_ = 0;
    if (!folder.isEmpty()) {
        ScanFolder(folder, rows);
        folders.push_back(platform::encodePath(folder).toStdString());
        const QString join1 = withTrailingSlash(state_.joinFolder1);
        const QString join2 = withTrailingSlash(state_.joinFolder2);
        if (!join2.isEmpty() && EqualsIgnoringCase(folder, join2)) {
            // Listing the same folder twice would only double every entry.
            if (!join1.isEmpty() && join1 != folder) {
                ScanFolder(join1, rows);
                folders.push_back(platform::encodePath(join1).toStdString());
            }
            state_.joinedView = true;
        }
    }

    const Scatter scatter = ComputeScatter(nameValues_);
    state_.nameDeviation = scatter.nameDeviation;
    state_.alphabeticalByDeviation = scatter.alphabeticalByDeviation;

    if (state_.dateOrder) dateRows(rows, folders);
    // Sorting before the rows reach the model makes the whole rebuild one
    // model reset: the view repaints once, and the selection is cleared.
    // Files still without their dates (read in the background) tie, so they
    // stand in name order meanwhile.
    const FileOrder order = fileOrder();
    FileListModel::sortRows(rows, order);
    model_.resetRows(std::move(rows), order);
    // A reset clears the selection without a signal of its own.
    announceSelection();

    if (state_.searchActive) {
        if (!hooks_->searchText().isEmpty())
            hooks_->applySearchFilter();
        else
            hooks_->hideSearch();
    }

    // The caption is refreshed once the old rows are gone, so that it never
    // joins the new folder with a name from the previous one.
    refreshCaption();
    hooks_->refreshEncryptionIndicator();
    hooks_->restartWatcher(folder);
}

void FolderBrowser::ScanFolder(const QString& folder, std::vector<FileListModel::Row>& rows)
{
    std::unordered_set<std::string> ignored;
    for (const QString& e : state_.ignoredExtensions) ignored.insert(upperAscii(e.toUtf8().toStdString()));
    const bool showEncrypted = state_.showEncrypted;

    platform::forEachDirectoryEntry(folder, [&](const platform::DirectoryEntry& e) {
        const std::string_view name = e.name;
        // Most names are plain ASCII, whose Windows-1252 bytes are the same.
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        std::string converted;
        if (!ascii) converted = text::fileNameToCp1252(name);
        const std::string_view cp1252 = ascii ? name : std::string_view(converted);
        bool listed = name.front() != '.';
        if (listed) {
            const std::string_view ext = extensionOf(name);
            if (ignored.count(upperAscii(ext)) != 0)
                listed = false;
            else if (!showEncrypted && !ext.empty() && ext.back() == '_')
                listed = false;
        }
        if (listed) {
            FileListModel::Row row;
            row.entry.caption = ascii ? QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))
                                      : platform::decodePath(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
            row.entry.kind = e.isFolder ? EntryKind::Folder : EntryKind::File;
            row.entry.imageIndex = iconIndexForKey(iconKeyOf(name), folder, row.entry.caption);
            row.folded = FoldForCompare(cp1252);
            rows.push_back(std::move(row));
        }
        // Every file counts in the scatter, listed or not.
        if (!e.isFolder) nameValues_.push_back(NameValue(cp1252));
    });
}

QString FolderBrowser::IconKeyFor(const QString& nameOrPath)
{
    return QString::fromStdString(iconKeyOf(platform::encodePath(FileNameOfPath(nameOrPath)).toStdString()));
}

int FolderBrowser::IconIndexFor(const QString& path)
{
    return iconIndexForKey(iconKeyOf(platform::encodePath(FileNameOfPath(path)).toStdString()), path, QString());
}

void FolderBrowser::syncIconIndex()
{
    if (iconIndex_.size() == state_.iconKeys.size()) return;
    iconIndex_.clear();
    for (const IconKey& k : state_.iconKeys) iconIndex_.emplace(platform::encodePath(k.key).toStdString(), k.index);
}

int FolderBrowser::iconIndexForKey(const std::string& key, const QString& folder, const QString& name)
{
    syncIconIndex();
    if (const auto it = iconIndex_.find(key); it != iconIndex_.end()) return it->second;
    // The full path is built only on a miss: a listing misses once per key.
    const QIcon icon = icons_.smallIcon(folder + name);
    const int index = icon.isNull() ? -1 : model_.addIcon(icon);
    state_.iconKeys.push_back(IconKey{platform::decodePath(QByteArrayView(key.data(), static_cast<qsizetype>(key.size()))), index});
    iconIndex_.emplace(key, index);
    return index;
}

int FolderBrowser::FindEntry(const QString& name) const
{
    // The entry spelled exactly so wins: siblings "AB" and "ab" are two
    // entries. Then one equal but for the case of a to z, then the first that
    // merely begins with the name (a folder "fotos" listed before the file
    // "foto" loses to it).
    int caseMatch = -1;
    int prefixMatch = -1;
    for (int row = 0; row < model_.count(); ++row) {
        const QString& caption = model_.entry(row).caption;
        if (caption == name) return row;
        if (!StartsWithIgnoringCase(caption, name)) continue;
        if (caption.size() == name.size()) {
            if (caseMatch < 0) caseMatch = row;
        } else if (prefixMatch < 0) {
            prefixMatch = row;
        }
    }
    return caseMatch >= 0 ? caseMatch : prefixMatch;
}

void FolderBrowser::revealSelected(int row)
{
    hooks_->scrollToRow(row);
    selection_.setCurrentIndex(model_.index(row), QItemSelectionModel::NoUpdate);
    hooks_->focusListIfShown();
}

void FolderBrowser::OpenPath(const QString& path)
{
    const QString folder = collapseTrailingSeparators(FolderOfPath(path));
    const QString name = RealFileName(path);
    if (!folder.isEmpty() && folder != state_.currentFolder) ListFolder(folder);

    if (!name.isEmpty()) {
        const int selected = selectedRow();
        if (selected < 0 || model_.caption(selected) != name) {
            const int row = FindEntry(name);
            if (row >= 0)
                selectRow(row);
            else
                clearSelection();
        }
    }
    if (selectedRow() < 0 && model_.count() > 0) selectRow(0);

    const int selected = selectedRow();
    if (selected >= 0) {
        hooks_->scrollToRow(selected);
        selection_.setCurrentIndex(model_.index(selected), QItemSelectionModel::NoUpdate);
    }
    hooks_->focusListIfShown();
}

void FolderBrowser::RelistKeepingSelection()
{
    int row = selectedRow();
    QString name = row >= 0 ? model_.caption(row) : QString();
    if (row >= 0 && state_.encryptedFilterToggled) {
        while (name.endsWith(u'_') && row > 0) {
            --row;
            name = model_.caption(row);
        }
    }
    ListFolder(state_.currentFolder);
    state_.encryptedFilterToggled = false;
    if (name.isEmpty()) return;
    const int found = FindEntry(name);
    if (found < 0) return;
    selectRow(found);
    revealSelected(found);
}

void FolderBrowser::mnuSmartOrderClick()
{
    state_.smartOrder = !state_.smartOrder;
    hooks_->setSmartOrderChecked(state_.smartOrder);
    RelistKeepingSelection();
}

FileOrder FolderBrowser::fileOrder() const
{
    return FileOrderFor(state_.dateOrder, state_.smartOrder, state_.alphabeticalByDeviation);
}

void FolderBrowser::SortEntries()
{
    withOneAnnouncement([&] { model_.sortEntries(fileOrder()); });
}

void FolderBrowser::mnuDateOrderClick()
{
    state_.dateOrder = !state_.dateOrder;
    RelistKeepingSelection();
}

void FolderBrowser::dateRows(std::vector<FileListModel::Row>& rows, const std::vector<std::string>& folders)
{
    std::vector<std::string> names;
    std::vector<std::size_t> files;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].entry.kind != EntryKind::File) continue;
        files.push_back(i);
        names.push_back(platform::encodePath(rows[i].entry.caption).toStdString());
    }
    const auto apply = [&](const std::vector<std::int64_t>& dates) {
        for (std::size_t k = 0; k < files.size(); ++k) rows[files[k]].dateTaken = dates[k];
        noteDated(folders);
    };
    if (files.size() <= kDatesReadAtOnce) {
        apply(ReadDatesIn(folders, names, *dateCache_));
        return;
    }
    if (datedBefore(folders)) {
        // Listed in date order earlier in the run (F5, the watcher, the walk
        // coming back): its photos are in the cache and its inodes were read
        // lately, so a stat a file dates it before it shows, in date order
        // at once. Only when many files are new does the reading go to the
        // background.
        std::vector<std::int64_t> dates = ReadDatesIn(folders, names, *dateCache_, true);
        std::vector<std::size_t> unread;
        for (std::size_t k = 0; k < dates.size(); ++k)
            if (dates[k] == metadata::kNotCached) unread.push_back(k);
        if (unread.size() <= kDatesReadAtOnce) {
            std::vector<std::string> unreadNames;
            unreadNames.reserve(unread.size());
            for (const std::size_t k : unread) unreadNames.push_back(names[k]);
            const std::vector<std::int64_t> read = ReadDatesIn(folders, unreadNames, *dateCache_);
            for (std::size_t j = 0; j < unread.size(); ++j) dates[unread[j]] = read[j];
            apply(dates);
            return;
        }
    }
    dates_.start(folders, std::move(names),
                 [this, folders](const std::vector<std::string>& n, const std::vector<std::int64_t>& d) {
                     datesRead(n, d);
                     noteDated(folders);
                 });
}

bool FolderBrowser::datedBefore(const std::vector<std::string>& folders) const
{
    return std::all_of(folders.begin(), folders.end(),
                       [this](const std::string& f) { return datedFolders_.count(f) != 0; });
}

void FolderBrowser::noteDated(const std::vector<std::string>& folders)
{
    if (datedFolders_.size() + folders.size() > kDatedFoldersKept) datedFolders_.clear();
    datedFolders_.insert(folders.begin(), folders.end());
}

void FolderBrowser::datesRead(const std::vector<std::string>& names, const std::vector<std::int64_t>& dates)
{
    std::unordered_map<std::string, std::int64_t> dateOf;
    dateOf.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) dateOf.emplace(names[i], dates[i]);
    auto lookup = [&dateOf](const FileListEntry& e) -> std::optional<std::int64_t> {
        if (e.kind != EntryKind::File) return std::nullopt;
        const auto it = dateOf.find(platform::encodePath(e.caption).toStdString());
        return it == dateOf.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    };
    model_.setDatesTaken(lookup);
    for (FileListModel::Row& r : hidden_)
        if (const auto d = lookup(r.entry)) r.dateTaken = *d;
    SortEntries();
    // A walk that entered the folder stands on its first (or last) entry in
    // name order: it goes on from the first (or last) in date order.
    const int side = std::exchange(edgeSide_, 0);
    const int count = model_.count();
    if (side != 0 && count > 0 && selectedCaption() == edgeCaption_) selectAndScroll(side > 0 ? 0 : count - 1);
}

bool FolderBrowser::datesPending() const
{
    return dates_.busy();
}

void FolderBrowser::waitForDates()
{
    // The one-argument form sleeps until an event comes (the dates arrive as
    // one); the form with a time limit returns at once when none is waiting,
    // and would spin.
    while (dates_.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FolderBrowser::HideEntry(int row)
{
    withOneAnnouncement([&] { hidden_.push_back(model_.takeRow(row)); });
}

void FolderBrowser::HideEntries(const std::function<bool(int row)>& hide)
{
    withOneAnnouncement([&] {
        const int selected = selectedRow();
        int keptBefore = 0;  // the selected row's index once the others are gone
        bool selectedKept = false;
        const std::size_t taken = model_.takeRows(
            [&](int row) {
                const bool h = hide(row);
                if (!h && row < selected) ++keptBefore;
                if (!h && row == selected) selectedKept = true;
                return h;
            },
            hidden_);
        if (taken == 0) return;
        if (selectedKept) {
            selection_.setCurrentIndex(model_.index(keptBefore), QItemSelectionModel::ClearAndSelect);
        }
    });
}

void FolderBrowser::RestoreHiddenEntries()
{
    model_.appendRows(hidden_);
}

int FolderBrowser::selectedRow() const
{
    int best = -1;
    for (const QModelIndex& i : selection_.selectedIndexes())
        if (best < 0 || i.row() < best) best = i.row();
    return best;
}

QString FolderBrowser::selectedCaption() const
{
    const int row = selectedRow();
    return row >= 0 ? model_.caption(row) : QString();
}

void FolderBrowser::selectRow(int row)
{
    selection_.setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
}

void FolderBrowser::selectAndScroll(int row)
{
    selectRow(row);
    hooks_->scrollToRow(row);
    if (dates_.busy()) {
        // Remembered for the date order coming: the walk's first or last entry.
        edgeSide_ = row == 0 ? 1 : row == model_.count() - 1 ? -1 : 0;
        edgeCaption_ = selectedCaption();
    }
}

void FolderBrowser::clearSelection()
{
    selection_.clearSelection();
}

void FolderBrowser::beginWalk()
{
    if (walks_++ == 0) emit walkStarted();
}

void FolderBrowser::endWalk()
{
    if (walks_ > 0 && --walks_ == 0) emit walkEnded();
}

QString FolderBrowser::WindowCaption() const
{
    return QStringLiteral(u"Telvarin© Graphic Viewer (") + state_.currentFolder + selectedCaption() +
           u')';
}

void FolderBrowser::refreshCaption()
{
    hooks_->setWindowCaption(WindowCaption());
}

} // namespace telvarin::browser
