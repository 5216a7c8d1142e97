#pragma once
// TfrmViewer: the main window. It builds every control under its name, owns
// ViewerState, the folder browser (the list lvArchivos), the media player and
// the notification-area icon, and forwards events to the logic: the command
// line, hand-over and AutoHide decisions (app/shell.h), the settings store
// (app/settings.h) and the folder listing (browser/listing.h).
//
// Life: created hidden; shown by ShowFromTray. Shutdown() runs the shutdown
// order once (saving the settings first); the destructor calls it too.
//
// Thread: the user-interface thread.

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "app/settings.h"
#include "app/shell.h"
#include "app/viewer_state.h"
#include "browser/listing_hooks.h"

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
class IniFile;
class MediaPlayer;
class TrayIcon;
}
namespace telvarin::browser {
class FolderBrowser;
}

namespace telvarin {

// How the program was started.
struct ViewerStart {
    QStringList args;        // the command-line arguments, program name excluded
    QString cwd;             // the working folder, to make relative paths absolute
    QString programPath;     // the program's own full path
    QString programVersion;  // FileVersionString of the program (may be empty)
    QString settingsPath;    // the settings file
    QString captionLog;      // when set, every caption is appended to this file
};

// The AutoHide tick. 10 ms is the shortest interval common desktop timers
// deliver and far below what a hand leaving the window takes; a 1 ms tick would
// ask the display server for the pointer 1000 times a second for nothing.
inline constexpr int kTimer1IntervalMs = 10;
inline constexpr int kGarbageCollectorIntervalMs = 5000;
inline constexpr int kMmfIntervalMs = 1000;
inline constexpr int kStatusBarHeight = 18;
inline constexpr int kToolButtonSize = 24;
inline constexpr int kMinListSideWidth = 140;

class TfrmViewer final : public QWidget, public ShellPorts, public browser::ListingHooks {
    Q_OBJECT
public:
    explicit TfrmViewer(const ViewerStart& start, QWidget* parent = nullptr);
    ~TfrmViewer() override;

    // Operations used by other parts of the program.
    void ShowFromTray();
    void HideToTray();
    bool AutoHideCheck();
    void AutorunOpen();
    // The shutdown order; runs once. Returns false when the settings could not
    // be saved (the reason is printed on standard error), also when the file
    // could not be read at start: it is then left as it is.
    bool Shutdown();

    ViewerState& state() { return state_; }
    browser::FolderBrowser& folderBrowser() { return *browser_; }
    platform::MediaPlayer& player() { return *player_; }

    // Controls, by the names the rest of the program uses.
    QSplitter* Splitter = nullptr;
    QWidget* Panel = nullptr;
    QLabel* Imagen = nullptr;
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
    QWidget* pnlWait = nullptr;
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
    QTimer* Timer1 = nullptr;
    QTimer* TimGarbageCollector = nullptr;
    QTimer* timMMF = nullptr;
    QTimer* TimWaitCursor = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* PopupEncryptMenu = nullptr;
    QMenu* PopupManipulation = nullptr;
    QObject* DragFilesSrc = nullptr;
    // Settings kept in check marks.
    QAction* mnuAutoHide = nullptr;
    QAction* mnuAutoAjustar = nullptr;
    QAction* mnuFindeCarpeta = nullptr;
    QAction* mnuSmartOrder = nullptr;
    QAction* mnuCopyMode = nullptr;
    QAction* mnuMoveMode = nullptr;
    QAction* mnuMoveVexingCursor = nullptr;
    QAction* mnuEXIFinPicture = nullptr;

    // ShellPorts
    bool pathExists(const QString& path) override;
    void showError(const QString& text) override;
    void openPath(const QString& path) override;
    QString selectedEntryName() override;
    void autorunOpen() override { AutorunOpen(); }
    void showFromTray() override { ShowFromTray(); }
    void endProgram() override;
    QRect windowRect() override;
    QPoint pointerPos() override;

    // ListingHooks
    void hideFloatingLabels() override;
    void setChooseFolderHint(const QString& hint) override;
    void setWindowCaption(const QString& caption) override;
    void setSmartOrderChecked(bool checked) override;
    void scrollToRow(int row) override;
    bool windowVisible() const override;
    void focusList() override;

signals:
    // The program must end (close button, tray context request, AutoHide at
    // the end of a one-file visit). The entry quits the event loop on it.
    void programEndRequested();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    void buildPanel();
    void buildRightSide();
    void buildNonVisual();
    void layoutPanel();
    void applyPlacement(const WindowPlacement& p);
    WindowSnapshot snapshot() const;
    void handleMessage(int number, qint64 wParam, qint64 lParam, const QByteArray& payload);
    void pageAgain(int key, qint64 postedIndex);
    void Timer1Timer();

    ViewerState state_;
    ViewerStart start_;
    std::unique_ptr<platform::IniFile> settings_;
    std::unique_ptr<platform::DesktopIconProvider> icons_;
    std::unique_ptr<browser::FolderBrowser> browser_;
    std::unique_ptr<platform::MediaPlayer> player_;
    platform::TrayIcon* trayIcon_ = nullptr;
    int splitterWidth_ = kDesignSplitterWidth;
    bool shutDown_ = false;
    bool settingsUnreadable_ = false;  // the file exists but could not be read
};

// The program's icon (window and notification area).
QIcon programIcon();

} // namespace telvarin
