// The thumbnail view of lvArchivos: the same list drawn as a grid, and the
// rows on screen reported to the controller, which asks for their thumbnails.
// The rules (which pictures, in which order, how many held) are the
// browser's (browser/folder_thumbnails.h); this only sets up the widget.

#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

#include "app/frm_viewer.h"

namespace telvarin {
namespace {

// Room around each thumbnail in the grid, pixels: a margin on each side and
// the line of the name below.
constexpr int kGridMargin = 8;
// The narrowest the picture area gets when the list widens for the grid, pixels.
constexpr int kMinPictureSideWidth = 160;

// The first and last rows whose cells lie at least partly on the viewport,
// found by halving (rows are laid out in reading order, so their tops never
// go up); -1, -1 for none.
std::pair<int, int> rowsOnScreen(QListView* list) {
    const QAbstractItemModel* model = list->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0) return {-1, -1};
    const int height = list->viewport()->height();
    auto rect = [&](int row) { return list->visualRect(model->index(row, 0)); };
    int lo = 0, hi = count;  // the first row whose bottom is on or below the top edge
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rect(mid).bottom() < 0) lo = mid + 1;
        else hi = mid;
    }
    const int first = lo;
    if (first >= count || rect(first).top() >= height) return {-1, -1};
    lo = first, hi = count;  // the first row that starts below the bottom edge
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rect(mid).top() < height) lo = mid + 1;
        else hi = mid;
    }
    return {first, lo - 1};
}

} // namespace

void TfrmViewer::wireThumbnails() {
    thumbnailRowsTimer_ = new QTimer(this);
    thumbnailRowsTimer_->setSingleShot(true);
    thumbnailRowsTimer_->setInterval(0);
    connect(thumbnailRowsTimer_, &QTimer::timeout, this, [this] {
        if (lvArchivos->viewMode() != QListView::IconMode) return;
        const auto [first, last] = rowsOnScreen(lvArchivos);
        viewer_->ThumbnailRowsShown(first, last, qRound(browser::kThumbnailSide * lvArchivos->devicePixelRatioF()));
    });
    auto later = [this] { thumbnailRowsTimer_->start(); };
    connect(lvArchivos->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    const QAbstractItemModel* model = lvArchivos->model();
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &QAbstractItemModel::rowsRemoved, this, later);
    lvArchivos->viewport()->installEventFilter(this);
}

void TfrmViewer::applyThumbnailView(bool on) {
    if (on) {
        // The icon mode first: it sets its own movement, flow and wrapping.
        lvArchivos->setViewMode(QListView::IconMode);
        lvArchivos->setMovement(QListView::Static);
        lvArchivos->setFlow(QListView::LeftToRight);
        lvArchivos->setWrapping(true);
        lvArchivos->setResizeMode(QListView::Adjust);
        lvArchivos->setIconSize(QSize(browser::kThumbnailSide, browser::kThumbnailSide));
        lvArchivos->setGridSize(QSize(browser::kThumbnailSide + 2 * kGridMargin,
                                      browser::kThumbnailSide + lvArchivos->fontMetrics().height() + 2 * kGridMargin));
        lvArchivos->setWordWrap(false);
        lvArchivos->setTextElideMode(Qt::ElideMiddle);
        lvArchivos->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        lvArchivos->verticalScrollBar()->setSingleStep(lvArchivos->gridSize().height() / 3);
        widenListForGrid();
    } else {
        lvArchivos->setViewMode(QListView::ListMode);
        lvArchivos->setGridSize(QSize());
        lvArchivos->setIconSize(QSize(16, 16));
        lvArchivos->setWordWrap(false);
        lvArchivos->setTextElideMode(Qt::ElideRight);
        lvArchivos->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    // The list's own drag of items stays off: dragging a file out is ours.
    lvArchivos->setDragEnabled(false);
    lvArchivos->setAcceptDrops(false);
    lvArchivos->setUniformItemSizes(true);
    thumbnailRowsTimer_->start();
}

// A list narrower than one cell cuts every thumbnail at its right edge: the
// list side grows to one cell and its scroll bar, the picture area giving the
// room (and fitting its picture again). The width is kept like a drag of the
// splitter's. Before the window shows, the saved width stands.
void TfrmViewer::widenListForGrid() {
    if (!isVisible()) return;
    const int needed = lvArchivos->gridSize().width() + lvArchivos->verticalScrollBar()->sizeHint().width() +
                       2 * lvArchivos->frameWidth();
    const int extra = needed - lvArchivos->width();
    QList<int> sizes = Splitter->sizes();
    if (extra <= 0 || sizes.size() != 2 || sizes[0] - extra < kMinPictureSideWidth) return;
    sizes[0] -= extra;
    sizes[1] += extra;
    Splitter->setSizes(sizes);
    splitterWidth_ = sizes[1];
}

int TfrmViewer::listColumns() const {
    if (lvArchivos->viewMode() != QListView::IconMode) return 1;
    const QAbstractItemModel* model = lvArchivos->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0) return 1;
    // The rows that share the first row's line.
    const int top = lvArchivos->visualRect(model->index(0, 0)).top();
    int columns = 1;
    while (columns < count && lvArchivos->visualRect(model->index(columns, 0)).top() == top) ++columns;
    return columns;
}

} // namespace telvarin
