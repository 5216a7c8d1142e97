#pragma once
// The rows of the file list `lvArchivos` and the image list of their icons
// (`imgListIconos`), as a Qt item model for the list view.
//
// A row's caption is the file-system name decoded losslessly
// (platform/native_path.h): encodePath(caption) gives back the name's bytes
// for every file-system call, while the roles show displayText(caption), so
// that a name that is not UTF-8 reads well and still names its file.
//
// Roles:
//   Qt::DisplayRole / Qt::EditRole  the caption as displayText shows it (QString)
//   Qt::DecorationRole              the row's icon (QIcon; none when imageIndex is -1);
//                                   in the thumbnail view, what the RowPictures give
//   Qt::ForegroundRole              red (QBrush) for a file whose read-only mark is
//                                   set, looked up on every call so that a mark
//                                   changed outside shows at the next repaint;
//                                   nothing (the view's normal colour) otherwise
//   KindRole                        EntryKind as int (1 folder, 2 file)
//   ImageIndexRole                  imageIndex (int)
// The read-only look-up costs one stat() per call: give the view
// setUniformItemSizes(true) so that it asks only for the rows it draws.
//
// Thread: user-interface thread only. Rows change only through the members
// below, which emit the usual model signals (a listing is one model reset).

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/ordering.h"

namespace telvarin {
struct BrowserState;
}

namespace telvarin::browser {

// One row of the file list (or of the parked rows of the search filter).
struct FileListEntry {
    QString caption;                  // the name as the file system spells it (decodePath), no path
    EntryKind kind = EntryKind::File;
    int imageIndex = -1;              // index into the model's icons; -1: no icon
};

// Where the decorations of the thumbnail view come from (browser/folder_thumbnails.h).
class RowPictures {
public:
    virtual ~RowPictures() = default;
    // The decoration of a row: a thumbnail, a lock, or `typeIcon` (the row's
    // small icon, null when it has none). Called for the rows being drawn.
    virtual QVariant decoration(const FileListEntry& entry, const QIcon& typeIcon) const = 0;
};

class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, ImageIndexRole };

    // `state` gives currentFolder for the read-only colour; it must outlive the model.
    explicit FileListModel(const BrowserState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const FileListEntry& entry(int row) const { return rows_[static_cast<std::size_t>(row)].entry; }
    QString caption(int row) const { return entry(row).caption; }

    // A row together with its sort keys. The numeric key is made only when a
    // sort needs it (most folders sort alphabetically). `ordinal` is the row's
    // place in the last full sort (kNoOrdinal for a row added since), so that
    // rows parked by the search filter and brought back are put in order again
    // without comparing anything.
    static constexpr std::uint32_t kNoOrdinal = 0xFFFFFFFFu;
    struct Row {
        FileListEntry entry;
        std::string folded;  // FoldForCompare(Windows-1252 caption)
        std::uint32_t ordinal = kNoOrdinal;
        std::uint32_t generation = 0;  // which sort gave the ordinal
        std::int64_t dateTaken = 0;    // metadata::DateKey once read for the date order; 0 before
    };
    static Row makeRow(const FileListEntry& e);

    // Row editing used by later commands (rename, encrypt, search filter).
    // The list is not re-sorted; call sortEntries for that.
    void appendEntry(const FileListEntry& e);
    FileListEntry takeEntry(int row);
    // The search filter's parking: rows move out (in one model reset, since a
    // signal per row would cost a view quadratic time over thousands; selection
    // and current index are cleared, the caller restores them) and back (in
    // one insertion at the end), keeping their sort keys.
    // Both keep the vectors' memory: the next keystroke reuses it.
    // takeRows appends the rows it takes to `into` and answers how many.
    std::size_t takeRows(const std::function<bool(int row)>& remove, std::vector<Row>& into);
    Row takeRow(int row);
    // Moves every row of `rows` to the end of the list; `rows` is left empty.
    void appendRows(std::vector<Row>& rows);
    void setCaption(int row, const QString& caption);
    void setImageIndex(int row, int imageIndex);

    // Sorts with CompareEntries in `order`; entries the rule cannot tell
    // apart keep their current relative order. Selection and current index
    // follow their rows. Rows that all come from the last sort in the same
    // order are only put back in place (linear).
    void sortEntries(FileOrder order);

    // Gives every row the date `dateOf` has for it (nothing: left as it is);
    // the rows' places are not changed until the next sort.
    void setDatesTaken(const std::function<std::optional<std::int64_t>(const FileListEntry&)>& dateOf);

    // The thumbnail view: decorations from `pictures` (null: the small icons).
    // It must outlive its use. Each change of a row's picture is announced
    // with pictureChanged (one row) or allPicturesChanged.
    void setRowPictures(const RowPictures* pictures);
    const RowPictures* rowPictures() const { return pictures_; }
    void pictureChanged(int row);
    void allPicturesChanged();

    // The image list. addIcon returns the new index.
    int iconCount() const { return static_cast<int>(icons_.size()); }
    int addIcon(const QIcon& icon);
    QIcon icon(int index) const;
    void clearIcons();

    // Replaces every row at once (one model reset: selection and current index
    // are cleared). `rows` is used in the order given; when sortRows put them
    // in that order, say which, so later sorts can use it.
    void resetRows(std::vector<Row>&& rows, std::optional<FileOrder> sortedIn = std::nullopt);
    // Sorts `rows` as sortEntries would, without touching the model, and
    // numbers them in that order.
    static void sortRows(std::vector<Row>& rows, FileOrder order);
    static void sortRows(std::vector<Row>& rows, bool numericFiles) {
        sortRows(rows, numericFiles ? FileOrder::Numeric : FileOrder::Alphabetical);
    }

private:
    // Whether every row carries an ordinal of the last full sort, and its order.
    bool ordinalsValid() const { return sortedOrder_.has_value(); }

    const BrowserState& state_;
    std::vector<Row> rows_;
    std::optional<FileOrder> sortedOrder_;  // the order of the last full sort, while every row has its ordinal
    bool inOrder_ = false;               // rows_ stand in ordinal order
    std::uint32_t generation_ = 0;       // counts the full sorts; a row parked before the last one is compared again
    QList<QIcon> icons_;
    const RowPictures* pictures_ = nullptr;
};

} // namespace telvarin::browser
