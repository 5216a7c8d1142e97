// The main window's file wiring: the caption editor of lvArchivos (renaming)
// and the drag of the selected file out of the list. The rules are the file
// commands' (files/file_commands.h); this only connects the widgets.

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QUrl>

#include "app/frm_viewer.h"
#include "browser/listing.h"
#include "files/file_commands.h"
#include "platform/native_path.h"

namespace telvarin {
namespace {

// Opens the caption editor only when the file commands allow it, and hands
// the edited text to them instead of the model.
class CaptionDelegate final : public QStyledItemDelegate {
public:
    CaptionDelegate(Viewer& viewer, QListView* list)
        : QStyledItemDelegate(list), viewer_(viewer), list_(list), alive_(&viewer) {}

    // In the thumbnail view every cell of the grid is alike, the picture's
    // square above the name, whatever the row's picture: the list measures
    // one row for all (uniform item sizes), and a folder's icon must not set
    // the size of the photos' cells.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (list_->viewMode() != QListView::IconMode) return QStyledItemDelegate::sizeHint(option, index);
        return list_->gridSize() - QSize(kCellGap, kCellGap);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (!alive_ || !viewer_.fileCommands().lvArchivosEditing()) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (!editor) return nullptr;
        viewer_.CaptionEditing(true);
        // However the editor goes (confirmed, cancelled, or dropped with the
        // rows), the controller hears of it; never after the controller is gone.
        Viewer* viewer = &viewer_;
        QObject::connect(editor, &QObject::destroyed, viewer, [viewer] { viewer->CaptionEditing(false); });
        // The name without its extension is preselected. The view selects the
        // whole text once the editor is set up, so this comes after that.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int row = index.row();
            const auto* model = viewer_.folderBrowser().model();
            const int length = files::PreselectedLength(platform::displayText(model->caption(row)),
                                                        model->entry(row).kind == browser::EntryKind::Folder);
            QMetaObject::invokeMethod(line, [line, length] { line->setSelection(0, length); }, Qt::QueuedConnection);
        }
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // An editor still open while the window is torn down commits on its
        // way out, when the controller may be gone already.
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || !alive_) return;
        const int row = index.row();
        const QString old = viewer_.folderBrowser().model()->caption(row);
        const QString text = line->text();
        // After the editor has closed: a failure's box must not open inside it.
        Viewer* viewer = &viewer_;
        QMetaObject::invokeMethod(
            viewer, [viewer, row, old, text] { viewer->fileCommands().lvArchivosEdited(row, old, text); },
            Qt::QueuedConnection);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The picture is drawn at its own size, centred in the square.
        if (list_->viewMode() == QListView::IconMode) option->decorationSize = list_->iconSize();
    }

private:
    // Pixels between two cells of the grid.
    static constexpr int kCellGap = 4;
    Viewer& viewer_;
    QListView* list_;
    QPointer<Viewer> alive_;  // the list outlives the controller at the end
};

// A press of the left button followed by a real movement drags the selected
// file out (copy only); a press released in place stays a click, which
// selects. While the button is held the list does not sweep its selection
// over the rows the pointer passes.
class ListDragSource final : public QObject {
public:
    ListDragSource(QListView* list, Viewer& viewer) : QObject(list), list_(list), viewer_(viewer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            pressed_ = m->button() == Qt::LeftButton;
            pressPos_ = m->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (!pressed_ || !(m->buttons() & Qt::LeftButton)) {
                pressed_ = false;
                return false;
            }
            if ((m->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
                return true;
            pressed_ = false;
            startDrag();
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            return false;
        default:
            return QObject::eventFilter(watched, e);
        }
    }

private:
    void startDrag() {
        const QStringList paths = viewer_.fileCommands().DragPaths();
        if (paths.isEmpty()) return;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromEncoded(QByteArrayLiteral("file://") + platform::encodePath(p).toPercentEncoding("/"));
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        auto* drag = new QDrag(list_);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

    QListView* list_;
    Viewer& viewer_;
    bool pressed_ = false;
    QPoint pressPos_;
};

} // namespace

void TfrmViewer::wireFileCommands() {
    lvArchivos->setItemDelegate(new CaptionDelegate(*viewer_, lvArchivos));
    // F2 reaches the editor through the key map; a click on the selected
    // caption opens it directly.
    lvArchivos->setEditTriggers(QAbstractItemView::SelectedClicked);
    lvArchivos->viewport()->installEventFilter(new ListDragSource(lvArchivos, *viewer_));
}

} // namespace telvarin
