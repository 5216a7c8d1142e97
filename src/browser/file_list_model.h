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
//   Qt::DecorationRole              the row's icon (QIcon; none when imageIndex is -1)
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

#include <functional>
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

    // Row editing used by later commands (rename, encrypt, search filter).
    // The list is not re-sorted; call sortEntries for that.
    void appendEntry(const FileListEntry& e);
    // Appends many rows in one insertion (the search filter restores thousands).
    void appendEntries(const std::vector<FileListEntry>& entries);
    FileListEntry takeEntry(int row);
    // Removes the rows for which `remove(row)` is true, in one model reset
    // (the search filter hides thousands at once; a signal per row would cost
    // a view quadratic time). Returns them in list order. Selection and current
    // index are cleared: the caller restores them.
    std::vector<FileListEntry> takeEntries(const std::function<bool(int row)>& remove);
    void setCaption(int row, const QString& caption);
    void setImageIndex(int row, int imageIndex);

    // Sorts with CompareEntries (numeric file order when `numericFiles`);
    // entries the rule cannot tell apart keep their current relative order.
    // Selection and current index follow their rows.
    void sortEntries(bool numericFiles);

    // The image list. addIcon returns the new index.
    int iconCount() const { return static_cast<int>(icons_.size()); }
    int addIcon(const QIcon& icon);
    QIcon icon(int index) const;
    void clearIcons();

    // A row together with its precomputed sort key. The numeric key is made
    // only when a sort needs it (most folders sort alphabetically).
    struct Row {
        FileListEntry entry;
        std::string folded;  // FoldForCompare(Windows-1252 caption)
    };
    static Row makeRow(const FileListEntry& e);
    // Replaces every row at once (one model reset: selection and current index
    // are cleared). `rows` is used in the order given.
    void resetRows(std::vector<Row>&& rows);
    // Sorts `rows` as sortEntries would, without touching the model.
    static void sortRows(std::vector<Row>& rows, bool numericFiles);

private:
    const BrowserState& state_;
    std::vector<Row> rows_;
    QList<QIcon> icons_;
};

} // namespace telvarin::browser
