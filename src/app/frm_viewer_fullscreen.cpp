// The main window's side of full screen and the pointer tools: the
// full-screen window that takes the picture area, the quick-button window
// wired to the walk's commands, the graph window, and the pointer and the
// screen through the platform's access to them.

#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>

#include "app/frm_viewer.h"
#include "platform/desktop/screen_access.h"
#include "viewer/colour_graph.h"
#include "viewer/tool_windows.h"
#include "viewer/widgets/frm_flechitas.h"
#include "viewer/widgets/frm_full_screen.h"
#include "viewer/widgets/frm_grafico.h"
#include "viewer/widgets/picture_widget.h"

namespace telvarin {

using browser::Command;

class TfrmViewer::ToolWindowsAdapter final : public QObject, public viewer::ToolWindows {
public:
    explicit ToolWindowsAdapter(TfrmViewer& w) : QObject(&w), w_(w) {}

    ~ToolWindowsAdapter() override {
        // Both belong to the program, not to the main window: they go with it.
        delete quick_.data();
        delete graph_.data();
    }

    // ---- full screen ----

    void enterFullScreen() override {
        if (full_) return;
        QScreen* screen = w_.screen();
        savedSizes_ = w_.Splitter->sizes();
        savedPalette_ = w_.Panel->palette();
        savedAutoFill_ = w_.Panel->autoFillBackground();

        full_ = new viewer::TFrmFullScreen(&w_);
        full_->OnForwardKeyDown = [this](int key, Qt::KeyboardModifiers m) { return w_.viewer_->keyDown(key, m); };
        full_->OnForwardMouseWheel = [this](int delta, QPoint global) {
            return w_.viewer_->FormMouseWheel(delta, w_.Panel->mapFromGlobal(global));
        };
        // Sized before the area moves in, so that the area is laid out once,
        // at the screen's size.
        if (screen) full_->setGeometry(screen->geometry());
        w_.pnlStatusBar->hide();
        full_->takePanel(w_.Panel);
        // Coloured once out of the splitter: leaving a parent with a style
        // sheet gives the area back the palette it had when it came in.
        QPalette black = savedPalette_;
        black.setColor(QPalette::Window, Qt::black);
        w_.Panel->setPalette(black);
        w_.Panel->setAutoFillBackground(true);
        full_->showOn(screen);
        if (quick_) quick_->raise();

    }

    void leaveFullScreen() {
        if (!full_) return;
        full_->releasePanel();
        // Before it goes back under the splitter's style sheet, which keeps
        // the palette it finds for the next time the area leaves.
        w_.Panel->setPalette(savedPalette_);
        w_.Panel->setAutoFillBackground(savedAutoFill_);
        w_.pnlStatusBar->show();
        w_.Splitter->insertWidget(0, w_.Panel);
        w_.Panel->show();
        w_.Splitter->setSizes(savedSizes_);
        // Later: the key that ends full screen may still be in the window's
        // own key handler.
        full_->hide();
        full_->deleteLater();
        full_ = nullptr;
    }

    browser::BannerLabel* bannerLabel() { return full_.data(); }

    // ---- the quick buttons ----

    std::optional<QRect> quickButtonsRect() const override {
        if (!quick_ || !quick_->isVisible()) return std::nullopt;
        return quick_->frameGeometry();
    }

    void showQuickButtons(const QRect& rect) override {
        if (!quick_) {
            quick_ = new viewer::TfrmFlechitas;
            auto run = [this](Command c) { return [this, c] { w_.viewer_->execute(c); }; };
            connect(quick_->sbMovePrevious, &QToolButton::clicked, quick_, run(Command::MoveUp1));
            connect(quick_, &viewer::TfrmFlechitas::previousRightReleased, quick_, run(Command::MoveUp5));
            connect(quick_->sbMoveNext, &QToolButton::clicked, quick_, run(Command::MoveDown1));
            connect(quick_, &viewer::TfrmFlechitas::nextRightReleased, quick_, run(Command::MoveDown5));
            connect(quick_->sbFolderUp, &QToolButton::clicked, quick_, run(Command::GoUp));
        }
        quick_->hide();
        quick_->setGeometry(rect);
        quick_->show();
        quick_->raise();
    }

    void closeQuickButtons() override {
        if (quick_) quick_->close();  // frees itself
    }

    // ---- the graph ----

    void showGraphSample(QColor colour) override {
        if (!graph_) {
            graph_ = new viewer::TFrmGrafico;
            graph_->move(viewer::GraphWindowPosition(screenRect()));
        }
        graph_->ShowGraphSample(colour);
        graph_->raise();
    }

    void hideGraph() override {
        if (graph_ && graph_->isVisible()) graph_->hide();
    }

    void closeToolWindows() {
        hideGraph();
        closeQuickButtons();
    }

    // ---- the pointer and the screen ----

    void setPictureCursor(bool crosshair) override {
        const Qt::CursorShape shape = crosshair ? Qt::CrossCursor : Qt::OpenHandCursor;
        if (w_.Imagen->cursor().shape() != shape) w_.Imagen->setCursor(shape);
    }

    QColor pixelAt(QPoint global) const override {
        if (const auto colour = platform::screenPixel(global)) return *colour;
        // The screen is the compositor's: the picture area as the program
        // draws it there, which is what the screen shows at that point.
        const QPixmap drawn = w_.Panel->grab(QRect(w_.Panel->mapFromGlobal(global), QSize(1, 1)));
        return drawn.isNull() ? QColor(Qt::black) : drawn.toImage().pixelColor(0, 0);
    }

    bool pointerMovable() const override { return platform::screenAndPointerReachable(); }
    void movePointer(QPoint global) override { platform::movePointer(global); }

    QRect pictureAreaRect() const override { return onScreen(w_.Panel); }
    QRect listRect() const override { return onScreen(w_.lvArchivos); }
    QRect screenRect() const override {
        const QScreen* s = w_.screen();
        return s ? s->geometry() : QRect();
    }

private:
    static QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    TfrmViewer& w_;
    QPointer<viewer::TFrmFullScreen> full_;
    QPointer<viewer::TfrmFlechitas> quick_;
    QPointer<viewer::TFrmGrafico> graph_;
    QList<int> savedSizes_;
    QPalette savedPalette_;
    bool savedAutoFill_ = false;
};

void TfrmViewer::buildToolWindows() {
    toolWindows_ = new ToolWindowsAdapter(*this);
}

viewer::ToolWindows& TfrmViewer::toolWindows() {
    return *toolWindows_;
}

void TfrmViewer::leaveFullScreenWindow() {
    toolWindows_->leaveFullScreen();
}

void TfrmViewer::closeToolWindows() {
    toolWindows_->closeToolWindows();
}

browser::BannerLabel* TfrmViewer::bannerLabel() {
    return toolWindows_->bannerLabel();
}

} // namespace telvarin
