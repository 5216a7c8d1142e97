#include "browser/file_list_model.h"

#include <QBrush>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "text/cp1252.h"

namespace telvarin::browser {
namespace {

// What a sort compares, kept together so that most comparisons of a large
// folder touch only these items: the first 16 bytes of the deciding key are
// held as two big-endian words, which order exactly as the bytes do (names
// hold no NUL byte, so the zero padding never ties two different keys).
struct SortItem {
    std::uint64_t head0 = 0;
    std::uint64_t head1 = 0;
    std::string_view primary;  // numeric key of a file in numeric order, else the folded caption
    std::string_view folded;
    const QString* caption = nullptr;
    std::int64_t date = 0;     // the date taken of a file in date order, else 0
    std::uint32_t index = 0;
    bool folder = false;
    bool numeric = false;      // primary is the numeric key
};

constexpr std::size_t kHeadBytes = 16;

void loadHead(SortItem& item)
{
    unsigned char bytes[kHeadBytes] = {};
    std::memcpy(bytes, item.primary.data(), std::min(item.primary.size(), kHeadBytes));
    std::uint64_t w0 = 0;
    std::uint64_t w1 = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        w0 = (w0 << 8) | bytes[i];
        w1 = (w1 << 8) | bytes[8 + i];
    }
    item.head0 = w0;
    item.head1 = w1;
}

// The order of CompareEntries, then the tie-breaks described at sortedOrder.
bool itemBefore(const SortItem& a, const SortItem& b)
{
    if (a.folder != b.folder) return a.folder;
    if (a.date != b.date) return a.date < b.date;
    if (a.head0 != b.head0) return a.head0 < b.head0;
    if (a.head1 != b.head1) return a.head1 < b.head1;
    int r = CompareFolded(a.primary.substr(std::min(a.primary.size(), kHeadBytes)),
                          b.primary.substr(std::min(b.primary.size(), kHeadBytes)));
    if (r == 0 && a.numeric) r = CompareFolded(a.folded, b.folded);
    if (r != 0) return r < 0;
    const int c = a.caption->compare(*b.caption);
    if (c != 0) return c < 0;
    return a.index < b.index;
}

// The permutation that sorts `rows` by CompareEntries. Rows that it cannot tell
// apart are ordered by their own text: names that Windows-1252 cannot spell
// become "?" in the sort key, and their order must not depend on how the
// folder happened to be read. Identical names (only in the joined view) keep
// the order in which they were read, so the listed folder's entry comes first.
std::vector<std::uint32_t> sortedOrder(const std::vector<FileListModel::Row>& rows, FileOrder fileOrder)
{
    const bool numericFiles = fileOrder == FileOrder::Numeric;
    const bool byDate = fileOrder == FileOrder::DateTaken;
    std::vector<std::string> numericKeys;
    if (numericFiles) {
        numericKeys.reserve(rows.size());
        // Folding and the code page leave digits and "." alone, so the sort
        // key gives the same numeric key as the caption.
        for (const FileListModel::Row& r : rows) numericKeys.push_back(NumericKey(r.folded));
    }
    std::vector<SortItem> items(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FileListModel::Row& r = rows[i];
        SortItem& it = items[i];
        it.folder = r.entry.kind == EntryKind::Folder;
        it.numeric = numericFiles && !it.folder;
        it.date = byDate && !it.folder ? r.dateTaken : 0;
        it.folded = r.folded;
        it.primary = it.numeric ? std::string_view(numericKeys[i]) : it.folded;
        it.caption = &r.entry.caption;
        it.index = static_cast<std::uint32_t>(i);
        loadHead(it);
    }
    std::sort(items.begin(), items.end(), itemBefore);
    std::vector<std::uint32_t> order;
    order.reserve(items.size());
    for (const SortItem& it : items) order.push_back(it.index);
    return order;
}

} // namespace

FileListModel::FileListModel(const BrowserState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const FileListEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return platform::displayText(e.caption);
    case Qt::DecorationRole: {
        const QIcon type = icon(e.imageIndex);
        if (pictures_) return pictures_->decoration(e, type);
        return type.isNull() ? QVariant() : QVariant(type);
    }
    case Qt::ForegroundRole: {
        if (e.kind == EntryKind::Folder) return {};
        const QString path = state_.currentFolder + e.caption;
        if (platform::isExistingFile(path) && platform::isMarkedReadOnly(path))
            return QBrush(QColor(255, 0, 0));
        return {};
    }
    case KindRole:
        return static_cast<int>(e.kind);
    case ImageIndexRole:
        return e.imageIndex;
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Editable so that the view opens its caption editor (renaming); the
    // edited text goes to the file commands, never to setData.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

FileListModel::Row FileListModel::makeRow(const FileListEntry& e)
{
    const QByteArray name = platform::encodePath(e.caption);
    const std::string_view bytes(name.constData(), static_cast<std::size_t>(name.size()));
    return Row{e, FoldForCompare(text::fileNameToCp1252(bytes)), kNoOrdinal};
}

void FileListModel::appendEntry(const FileListEntry& e)
{
    beginInsertRows(QModelIndex(), count(), count());
    rows_.push_back(makeRow(e));
    endInsertRows();
    // A row no sort has placed: the next sort compares again.
    sortedOrder_.reset();
}

std::size_t FileListModel::takeRows(const std::function<bool(int row)>& remove, std::vector<Row>& into)
{
    std::vector<char> removed(rows_.size(), 0);
    std::size_t n = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        removed[i] = remove(static_cast<int>(i)) ? 1 : 0;
        n += removed[i];
    }
    if (n == 0) return 0;
    beginResetModel();
    // In place: the kept rows move forward, the others out, in list order.
    into.reserve(into.size() + n);
    std::size_t w = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (removed[i] != 0) into.push_back(std::move(rows_[i]));
        else if (w != i) rows_[w++] = std::move(rows_[i]);
        else ++w;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(w), rows_.end());
    endResetModel();
    return n;
}

FileListModel::Row FileListModel::takeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    Row r = std::move(rows_[static_cast<std::size_t>(row)]);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return r;
}

FileListEntry FileListModel::takeEntry(int row)
{
    return takeRow(row).entry;
}

void FileListModel::appendRows(std::vector<Row>& rows)
{
    if (rows.empty()) return;
    beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (Row& r : rows) {
        if (r.ordinal == kNoOrdinal || r.generation != generation_) sortedOrder_.reset();
        rows_.push_back(std::move(r));
    }
    rows.clear();
    inOrder_ = false;
    endInsertRows();
}

void FileListModel::setCaption(int row, const QString& caption)
{
    FileListEntry e = entry(row);
    e.caption = caption;
    rows_[static_cast<std::size_t>(row)] = makeRow(e);
    sortedOrder_.reset();
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void FileListModel::setImageIndex(int row, int imageIndex)
{
    rows_[static_cast<std::size_t>(row)].entry.imageIndex = imageIndex;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DecorationRole, ImageIndexRole});
}

void FileListModel::sortRows(std::vector<Row>& rows, FileOrder fileOrder)
{
    const std::vector<std::uint32_t> order = sortedOrder(rows, fileOrder);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t i : order) {
        sorted.push_back(std::move(rows[i]));
        sorted.back().ordinal = static_cast<std::uint32_t>(sorted.size() - 1);
    }
    rows = std::move(sorted);
}

void FileListModel::sortEntries(FileOrder fileOrder)
{
    bool byOrdinal = sortedOrder_ == fileOrder;
    if (byOrdinal && inOrder_) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::uint32_t> order;  // order[n]: the old row that goes to row n
    if (byOrdinal) {
        // Every row still has its place from the last sort: put each back there.
        std::uint32_t top = 0;
        for (const Row& r : rows_) top = std::max(top, r.ordinal + 1);
        std::vector<std::uint32_t> at(top, kNoOrdinal);
        for (std::size_t i = 0; i < rows_.size() && byOrdinal; ++i) {
            std::uint32_t& slot = at[rows_[i].ordinal];
            byOrdinal = slot == kNoOrdinal;  // two rows on one place: compare after all
            slot = static_cast<std::uint32_t>(i);
        }
        if (byOrdinal) {
            order.reserve(rows_.size());
            for (const std::uint32_t i : at)
                if (i != kNoOrdinal) order.push_back(i);
        }
    }
    if (!byOrdinal) {
        order = sortedOrder(rows_, fileOrder);
        ++generation_;
    }
    std::vector<int> newRowOf(order.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        newRowOf[order[n]] = static_cast<int>(n);
        sorted.push_back(std::move(rows_[order[n]]));
        if (!byOrdinal) {
            sorted.back().ordinal = static_cast<std::uint32_t>(n);
            sorted.back().generation = generation_;
        }
    }
    rows_ = std::move(sorted);
    sortedOrder_ = fileOrder;
    inOrder_ = true;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.push_back(index(newRowOf[static_cast<std::size_t>(i.row())]));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FileListModel::addIcon(const QIcon& icon)
{
    icons_.push_back(icon);
    return iconCount() - 1;
}

QIcon FileListModel::icon(int index) const
{
    return index >= 0 && index < iconCount() ? icons_[index] : QIcon();
}

void FileListModel::setRowPictures(const RowPictures* pictures)
{
    if (pictures_ == pictures) return;
    pictures_ = pictures;
    allPicturesChanged();
}

void FileListModel::pictureChanged(int row)
{
    if (row < 0 || row >= count()) return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

void FileListModel::allPicturesChanged()
{
    if (count() == 0) return;
    emit dataChanged(index(0), index(count() - 1), {Qt::DecorationRole});
}

void FileListModel::clearIcons()
{
    icons_.clear();
    // Rows keep their indices until the listing that emptied the list
    // replaces them; a stale index draws no icon.
}

void FileListModel::setDatesTaken(const std::function<std::optional<std::int64_t>(const FileListEntry&)>& dateOf)
{
    for (Row& r : rows_)
        if (const auto d = dateOf(r.entry)) r.dateTaken = *d;
    // The places of the last sort no longer hold in the date order.
    if (sortedOrder_ == FileOrder::DateTaken) sortedOrder_.reset();
    inOrder_ = false;
}

void FileListModel::resetRows(std::vector<Row>&& rows, std::optional<FileOrder> sortedIn)
{
    beginResetModel();
    rows_ = std::move(rows);
    sortedOrder_ = sortedIn;
    inOrder_ = sortedIn.has_value();
    ++generation_;
    for (Row& r : rows_) {
        if (!sortedIn) r.ordinal = kNoOrdinal;
        r.generation = generation_;
    }
    endResetModel();
}

} // namespace telvarin::browser
