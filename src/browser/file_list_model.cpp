#include "browser/file_list_model.h"

#include <QBrush>

#include <algorithm>
#include <numeric>

#include "app/viewer_state.h"
#include "platform/file_attributes.h"
#include "text/cp1252.h"

namespace telvarin::browser {
namespace {

bool rowBefore(const FileListModel::Row& a, const FileListModel::Row& b, bool numericFiles)
{
    const int r = CompareEntries(OrderingKey{a.entry.kind, a.folded, a.numericKey},
                                 OrderingKey{b.entry.kind, b.folded, b.numericKey}, numericFiles);
    if (r != 0) return r < 0;
    // Names that Windows-1252 cannot spell become "?" in the sort key; telling
    // them apart by their own text keeps the order independent of how the
    // folder happened to be read. Equal names (the joined view) stay as read.
    return a.entry.caption < b.entry.caption;
}

// The permutation that sorts `rows`; stable, so equal rows keep their order.
std::vector<std::size_t> sortedOrder(const std::vector<FileListModel::Row>& rows, bool numericFiles)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return rowBefore(rows[x], rows[y], numericFiles);
    });
    return order;
}

} // namespace

FileListModel::FileListModel(const ViewerState& state, QObject* parent)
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
        return e.caption;
    case Qt::DecorationRole:
        return e.imageIndex >= 0 && e.imageIndex < iconCount() ? QVariant(icons_[e.imageIndex]) : QVariant();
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

FileListModel::Row FileListModel::makeRow(const FileListEntry& e)
{
    const QByteArray utf8 = e.caption.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return Row{e, FoldForCompare(text::toCp1252(bytes)), NumericKey(bytes)};
}

void FileListModel::appendEntry(const FileListEntry& e)
{
    beginInsertRows(QModelIndex(), count(), count());
    rows_.push_back(makeRow(e));
    endInsertRows();
}

FileListEntry FileListModel::takeEntry(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    FileListEntry e = std::move(rows_[static_cast<std::size_t>(row)].entry);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return e;
}

void FileListModel::setCaption(int row, const QString& caption)
{
    FileListEntry e = entry(row);
    e.caption = caption;
    rows_[static_cast<std::size_t>(row)] = makeRow(e);
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void FileListModel::setImageIndex(int row, int imageIndex)
{
    rows_[static_cast<std::size_t>(row)].entry.imageIndex = imageIndex;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DecorationRole, ImageIndexRole});
}

void FileListModel::sortRows(std::vector<Row>& rows, bool numericFiles)
{
    const std::vector<std::size_t> order = sortedOrder(rows, numericFiles);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

void FileListModel::sortEntries(bool numericFiles)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::size_t> order = sortedOrder(rows_, numericFiles);
    std::vector<int> newRowOf(order.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        newRowOf[order[n]] = static_cast<int>(n);
        sorted.push_back(std::move(rows_[order[n]]));
    }
    rows_ = std::move(sorted);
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

void FileListModel::clearIcons()
{
    icons_.clear();
    // Rows keep their indices until the listing that emptied the list
    // replaces them; a stale index draws no icon.
}

void FileListModel::resetRows(std::vector<Row>&& rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

} // namespace telvarin::browser
