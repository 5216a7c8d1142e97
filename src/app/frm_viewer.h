#pragma once
// TfrmViewer: the main window. It builds every control under its name and
// wires them to the controller (app/viewer.h), which holds every rule: the
// form implements the controller's WindowPort with one adapter, and owns the
// desktop pieces the controller uses through interfaces (the media player, the
// icon theme, the notification-area icon).
//
// Life: created hidden; the controller's Start() runs from the constructor,
// Shutdown() from the destructor (or earlier, from the program entry).
//
// Thread: the user-interface thread.

#include <QList>
#include <QWidget>

#include <memory>

#include "app/viewer.h"
#include "app/window_port.h"

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;

namespace telvarin::platform {
class DesktopIconProvider;
class MediaPlayer;
class TrayIcon;
}
namespace telvarin::viewer {
class PictureWidget;
class WaitPanel;
}
namespace telvarin::crypto {
class TFrmAskUnPassword;
}

namespace telvarin {

inline constexpr int kStatusBarHeight = 18;
inline constexpr int kToolButtonSize = 24;
inline constexpr int kMinListSideWidth = 140;

class TfrmViewer final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmViewer(const ViewerStart& start, QWidget* parent = nullptr);
    ~TfrmViewer() override;

    // The controller behind the window.
    Viewer& viewer();

    // Controls, by the names the rest of the program uses.
    QSplitter* Splitter = nullptr;
    QWidget* Panel = nullptr;
    viewer::PictureWidget* Imagen = nullptr;
    QLabel* lbFloatingEFIX = nullptr;
    QLabel* lbFloatingPos = nullptr;
    QWidget* pnlStatusBar = nullptr;
    QLabel* lblStatusBar = nullptr;
    QLabel* imgStatusBar = nullptr;
    QToolButton* sbSwitchAutoAjustar = nullptr;
    QToolButton* sbFullScreen = nullptr;
    QToolButton* sbListEncrypted = nullptr;
    QWidget* pnlWMP = nullptr;
    QWidget* WMP = nullptr;  // the player's widget
    viewer::WaitPanel* pnlWait = nullptr;
    QLabel* imWait = nullptr;
    QWidget* pnlRightContainer = nullptr;
    QListView* lvArchivos = nullptr;
    QToolButton* sbManipulation = nullptr;
    QToolButton* sbEncrypt = nullptr;
    QToolButton* sbChooseFolder = nullptr;
    QToolButton* sbOptions = nullptr;
    QToolButton* sbFolderUp = nullptr;
    QToolButton* sbMovePrevious = nullptr;
    QToolButton* sbMoveNext = nullptr;
    QToolButton* sbCopyFile = nullptr;
    QLabel* imgEncrypted = nullptr;
    QWidget* pnlBusqueda = nullptr;
    QLineEdit* edtSearch = nullptr;
    QLabel* imgQuitarFiltro = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* PopupEncryptMenu = nullptr;
    QMenu* PopupManipulation = nullptr;
    QObject* DragFilesSrc = nullptr;
    // Settings kept in check marks.
    QAction* mnuAutoHide = nullptr;
    QAction* mnuAutoAjustar = nullptr;
    QAction* mnuFindeCarpeta = nullptr;
    QAction* mnuSmartOrder = nullptr;
    QAction* mnuOrdenFecha = nullptr;
    QAction* mnuCopyMode = nullptr;
    QAction* mnuMoveMode = nullptr;
    QAction* mnuMoveVexingCursor = nullptr;
    QAction* mnuEXIFinPicture = nullptr;
    QAction* mnuMiniaturas = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class WindowAdapter;

    void buildControls();
    void buildPanel();
    void buildRightSide();
    void buildNonVisual();
    void layoutPanel();
    // The popup menus, from the menu table (frm_viewer_menus.cpp).
    void buildMenus();
    // Buttons, list, search box and player to the controller's commands.
    void wireControls();
    // The caption editor and the drag out of the list (frm_viewer_files.cpp).
    void wireFileCommands();
    // The thumbnail view of the list (frm_viewer_thumbnails.cpp): the grid on
    // or off, the grid's columns, and the rows on screen reported once the
    // event loop turns after a scroll, a resize or new rows.
    void wireThumbnails();
    void applyThumbnailView(bool on);
    void widenListForGrid();
    int listColumns() const;
    QTimer* thumbnailRowsTimer_ = nullptr;
    // Opens a popup menu 20 pixels left of the pointer.
    void popUp(QMenu* menu);
    // Full screen, the quick buttons, the graph, the pointer and the screen
    // (frm_viewer_fullscreen.cpp); the adapter is a child of the window.
    class ToolWindowsAdapter;
    void buildToolWindows();
    viewer::ToolWindows& toolWindows();
    void leaveFullScreenWindow();
    void closeToolWindows();
    browser::BannerLabel* bannerLabel();
    ToolWindowsAdapter* toolWindows_ = nullptr;
    QAction* menuAction(MenuCheck item) const;

    platform::TrayIcon* trayIcon_ = nullptr;
    int splitterWidth_ = kDesignSplitterWidth;
    // The splitter's handle is being dragged: the picture area changes size,
    // but only a change of the window's own size re-fits the picture.
    bool splitterDragged_ = false;
    QList<crypto::TFrmAskUnPassword*> openPrompts_;  // closed with "aborted" when the window hides
    // Declared before the controller, which drives them until it is gone.
    std::unique_ptr<platform::MediaPlayer> player_;
    std::unique_ptr<platform::DesktopIconProvider> icons_;
    std::unique_ptr<WindowAdapter> adapter_;
    std::unique_ptr<Viewer> viewer_;
};

// The program's icon (window and notification area).
QIcon programIcon();

} // namespace telvarin
