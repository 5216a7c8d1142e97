#pragma once
// Viewer: the controller behind the main window. It owns the state record, the
// settings store, the folder browser and the timers, runs the window's life
// (creation order, hand-over, AutoHide, hide and show, shutdown) and handles
// the private messages (app/viewer_messages.h). It needs no widget: it reaches
// the window through a WindowPort and the player through the MediaPlayer
// interface, so tests drive it with fakes.
//
// Life:
//   Viewer viewer(start, windowPort, iconProvider);  // nothing happens yet
//   viewer.setPlayer(&player);                       // optional (NullMediaPlayer by default)
//   viewer.Start();                                  // the creation order
//   ... event loop: messages are posted to the viewer (postViewerMessage)
//   viewer.Shutdown();                               // once; the destructor too
//
// Thread: the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/early_decode.h"
#include "app/install.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/window_port.h"
#include "browser/bookmarks.h"
#include "browser/commands.h"
#include "browser/folder_thumbnails.h"
#include "browser/listing_hooks.h"
#include "browser/navigation.h"
#include "browser/search_filter.h"
#include "browser/slideshow.h"
#include "crypto/commands/password_commands.h"
#include "state/viewer_state.h"
#include "viewer/full_screen.h"
#include "viewer/opening.h"

class QTimer;

namespace telvarin::colour {
class DisplayColourStage;
}
namespace telvarin::editing {
class EditCommands;
}
namespace telvarin::crypto {
class ChangePasswordCommand;
class RequestService;
}
namespace telvarin::viewer {
class VideoOpener;
}
namespace telvarin::files {
class FileCommands;
}

namespace telvarin::platform {
class IconProvider;
class IniFile;
class MediaPlayer;
class NullMediaPlayer;
}
namespace telvarin::browser {
class FolderBanner;
class FolderBrowser;
}
namespace telvarin::platform {
class FolderWatcher;
}

namespace telvarin {

class EditingAdapter;
class FilesAdapter;
class VideoAdapter;
struct ScreenTools;

// How the program was started.
struct ViewerStart {
    QStringList args;        // the command-line arguments, program name excluded (decodePath)
    QString cwd;             // the working folder, to make relative paths absolute
    QString programPath;     // the program's own full path
    QString programVersion;  // FileVersionString of the program (may be empty)
    QString settingsPath;    // the settings file
    QString captionLog;      // when set, every caption is appended to this file (tests)
    QString statusLog;       // when set, every status line is appended to this file (tests)
    QByteArray displayProfile;  // the display's ICC profile; empty: the display counts as sRGB
    EarlyDecode early;       // the start file's decode, begun before the window (app/early_decode.h)
};

// The AutoHide tick. 10 ms is the shortest interval common desktop timers
// deliver and far below what a hand leaving the window takes; a 1 ms tick would
// ask the display server for the pointer 1000 times a second for nothing.
inline constexpr int kTimer1IntervalMs = 10;
inline constexpr int kGarbageCollectorIntervalMs = 5000;
inline constexpr int kMmfIntervalMs = 1000;
inline constexpr int kWaitCursorIntervalMs = 100;

class Viewer final : public QObject,
                     private ShellPorts,
                     private browser::ListingHooks,
                     private browser::NavigationPorts,
                     private browser::SearchPorts,
                     private viewer::PicturePorts,
                     private crypto::PasswordPorts,
                     private browser::SlideshowPorts,
                     private browser::ThumbnailPorts,
                     private InstallPorts {
    Q_OBJECT
    friend class VideoAdapter;

public:
    Viewer(const ViewerStart& start, WindowPort& window, platform::IconProvider& icons,
           QObject* parent = nullptr);
    ~Viewer() override;

    // The player the viewer drives; must outlive the viewer. nullptr: none.
    void setPlayer(platform::MediaPlayer* player);

    // The creation order: fields, notification icon, settings, command line,
    // start target, showing, sweep timer. An invalid argument's error box is
    // shown from the event loop, never from inside this call.
    void Start();

    // Operations used by other parts of the program.
    void ShowFromTray();
    void HideToTray();
    bool AutoHideCheck();
    void AutorunOpen();
    // The shutdown order; runs once. Returns false when the settings could not
    // be saved (the reason is printed on standard error), also when the file
    // could not be read at start: it is then left as it is.
    bool Shutdown();

    // The window was shown or restored (starts the AutoHide tick).
    void windowShown();
    // The program must end: the end is requested (queued) through programEndRequested.
    void endProgram() override;

    // The keys, whatever has the keyboard: the list (editingCaption while a
    // caption is being edited), the full-screen window, the player. Runs the
    // command of the key map's row; true when the key is consumed.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers, bool editingCaption = false);
    // The player's key event: its shift state converted, then as keyDown.
    bool WMPKeyDown(int key, int shift);
    // Runs one command (from a key, a button or a menu item).
    void execute(browser::Command command);
    // Hands every command to `watcher` instead of running it (empty: run
    // them again). Lets a test see which command each control gives without
    // opening the dialogs those commands open.
    void watchCommands(std::function<void(browser::Command)> watcher);
    // The search box's own keys (true: consumed) and its text edited by the user.
    bool edtSearchKeyDown(int key);
    void searchTextEdited();
    // The list's caption editor opened (true) or closed. A folder change
    // meanwhile re-lists only after it has closed: a re-listing replaces the
    // rows, and with them the editor and the name being typed.
    void CaptionEditing(bool open);

    void AddBookmark();
    void GoToBookmark(bool forward);

    // The slideshow (viewer_slideshow.cpp): from the selected entry (the
    // first when none is), full screen, slideSeconds a picture. While it runs
    // any key or click ends it (and does nothing else), a prompt for an
    // encrypted entry is never shown (the entry is passed over), the walk's
    // check of full screen is not made, and a video's end moves it on
    // instead of playing the video again.
    void StartSlideshow();
    browser::Slideshow& slideshow() { return *slideshow_; }
    // The thumbnail view ("Miniaturas"): on or off, as the menu item and
    // Alt+M switch it; the rows lvArchivos shows (-1, -1: none) and the side
    // its thumbnails are drawn at, in device pixels.
    void SetThumbnailView(bool on);
    void ThumbnailRowsShown(int first, int last, int drawnSide);

    // The picture area's events: the wheel over the window (pointer in the
    // area's coordinates; true: consumed), a new size, the pointer on the
    // picture and on the area around it.
    bool FormMouseWheel(int delta, QPoint pointerInArea);
    void FormResize();
    void ImagenMouseDown(QPoint p);
    // shift: Shift is held (the pixel readout runs while no drag does).
    void ImagenMouseMove(QPoint p, bool shift = false);
    void ImagenMouseUp(QPoint p, int button, bool modifiers);
    void PanelMouseUp(int button);
    // The Print key was seen: a capture of an encrypted picture is spoiled.
    void CaptureGuard();
    // The settings saved now, as at the end (adding a bookmark does this).
    bool SaveSettingsNow();

    // The picture menu and the EXIF views (viewer_editing.cpp). The shrink
    // item and Alt+S act only when the picture exceeds shrinkToMySize;
    // ShownPictureExif is the listing of the picture on screen (empty when it
    // has none or no file is selected).
    bool ShrinkApplies() const;
    QString ShownPictureExif() const;
    void ToggleExifInPicture();
    void ShowExifInformation();

    // Full screen and the pointer tools (viewer_fullscreen.cpp). The gesture
    // runs on the AutoHide tick; the graph hides when the pointer moves over
    // the picture without Shift, and with the window.
    void TrackGesture();
    void ShowQuickButtons(QPoint pointer);
    void ShowPixelUnderPointer();
    void HideGraph();

    // The offer to install or upgrade (run from the event loop at start), the
    // installation itself, and the settings dialog on one of its pages.
    void CheckInstallation();
    void InstallProgram(bool encryptedOnly);
    void OpenSettingsDialog(int page);

    // Hand-overs received but never handled because the program is ending:
    // call once the event loop has stopped; the names, in their bytes, are
    // taken out of the queue.
    std::vector<QByteArray> takeUnhandledHandovers();

    // Video playback, the temporary files and the file-request service
    // (viewer_video.cpp). The sweep deletes the temporary files the player
    // and the decryption do not hold: at its tick when it has work, and
    // always when forced (at the end).
    void SweepTempFiles(bool force);
    viewer::VideoOpener& video();
    crypto::RequestService& requestService();

    ViewerState& state() { return state_; }
    const ViewerState& state() const { return state_; }
    browser::FolderBrowser& folderBrowser() { return *browser_; }
    browser::Navigator& navigator() { return *navigator_; }
    browser::SearchFilter& searchFilter() { return *search_; }
    browser::FolderThumbnails& thumbnails() { return *thumbnails_; }
    viewer::PictureOpener& opener() { return *opener_; }
    crypto::PasswordCommands& passwords() { return *passwords_; }
    files::FileCommands& fileCommands() { return *files_; }
    editing::EditCommands& edits();
    const platform::FolderWatcher* watcher() const { return watcher_.get(); }
    platform::MediaPlayer& player() { return *player_; }
    const ViewerStart& start() const { return start_; }

    // The timers, by the names the rest of the program uses.
    QTimer* Timer1 = nullptr;
    QTimer* TimGarbageCollector = nullptr;
    QTimer* timMMF = nullptr;
    QTimer* TimWaitCursor = nullptr;

signals:
    // The program must end (close button, tray context request, AutoHide at
    // the end of a one-file visit). The entry quits the event loop on it.
    void programEndRequested();

protected:
    bool event(QEvent* e) override;

private:
    void handleMessage(int number, qint64 wParam, const QByteArray& payload);
    void pageAgain(int key, qint64 postedIndex);
    void checkFullScreen();
    void leaveFullScreen();
    // Full screen on or off, then the picture opened for its new area; the
    // events that ask for it go through switchFullScreen's rules.
    void SetFullScreen(bool on);
    bool switchingFullScreen() const;
    void switchFullScreen(viewer::FullScreenCause cause);
    void closeFullScreenWindow();
    void initScreenTools();
    void pointerTools(bool shift);
    void glideOn();
    void pageKey(bool up);
    void escape();
    void RestartWatcher(const QString& folder);
    WindowSnapshot snapshot() const;

    // ShellPorts
    bool pathExists(const QString& path) override;
    void showError(const QString& text) override;
    void openPath(const QString& path) override;
    QString currentPosition() override;
    void autorunOpen() override { AutorunOpen(); }
    void showFromTray() override { ShowFromTray(); }
    QRect windowRect() override;
    QPoint pointerPos() override;

    // ListingHooks
    void leavingFolder() override;
    void hideFloatingLabels() override;
    void showingFolder(const QString& folder) override;
    void setChooseFolderHint(const QString& hint) override;
    void setWindowCaption(const QString& caption) override;
    void setSmartOrderChecked(bool checked) override;
    void scrollToRow(int row) override;
    void focusListIfShown() override;
    QString searchText() const override;
    void applySearchFilter() override;
    void hideSearch() override;
    void restartWatcher(const QString& folder) override { RestartWatcher(folder); }
    void refreshEncryptionIndicator() override;

    // NavigationPorts
    void postCheckFullScreen() override;
    void showFolderBanner(const QString& folder) override;
    void endVisit() override;
    void openWithDesktop(const QString& path, const QString& workingFolder) override;
    std::optional<QString> chooseFolder(const QString& title) override;
    void setStatus(const QString& text) override;

    // SearchPorts
    void setSearchText(const QString& text) override;
    void setSearchBoxVisible(bool visible) override;
    void setSearchBoxNoMatch(bool noMatch) override;
    void selectAllSearchText() override;
    void focusSearchBox() override;
    void focusList() override;
    void scrollToSelected() override;
    void postKeyToList(int key) override;
    void hideToTray() override { HideToTray(); }
    bool encryptedButtonDown() const override;
    void setEncryptedButtonDown(bool down) override;

    // PicturePorts
    void setPicture(const QImage& image) override;
    void setPictureTiles(QSize natural, const QList<viewer::PictureTile>& tiles) override;
    void setDecodeWaiting(bool waiting) override;
    double devicePixelRatio() const override;
    QRect pictureBounds() const override;
    void setPictureBounds(const QRect& bounds) override;
    void setPictureEnabled(bool enabled) override;
    QSize areaSize() const override;
    int statusBarHeight() const override;
    QSize screenSize() const override;
    QString statusText() const override;
    void setStatusText(const QString& text) override;
    void hidePlayerPanel() override;
    void setLockIcon(bool encryptedName) override;
    bool askDecryptPassword() override;
    void refreshEncryptionHint() override;
    void refreshExifOverlay() override;
    void moveVexingCursor() override;
    void openVideo() override;

    // PasswordPorts
    bool windowVisible() const override;
    crypto::EncryptPromptAnswer promptEncryptPassword() override;
    crypto::DecryptPromptAnswer promptDecryptPassword() override;
    void moveSelection(bool next) override;
    void restartRequestService() override;
    void stopRequestService() override;
    void passwordForgotten() override;
    void setEncryptionHint(const QString& hint) override;
    void refreshCaption() override;
    void refreshLockIcon() override;
    void showFileError(const QString& text) override;
    void setListUpdatesEnabled(bool enabled) override;
    void beginProgress(const QString& title, int total) override;
    bool stepProgress(int done) override;
    void endProgress() override;

    // SlideshowPorts (setStatus is NavigationPorts' too)
    bool stepForward() override;
    browser::SlideKind selectedSlide() const override;
    bool fullScreen() const override;
    void setFullScreen(bool on) override;
    bool videoPlaying() const override;
    // A key or click that the running slideshow takes to end it; true when it did.
    bool endSlideshowByUser();
    // ThumbnailPorts
    crypto::Password rememberedPassword() const override;

    // InstallPorts (showError is the queued box above)
    bool askOnceDialog(const QString& message, bool& dontAskAgain) override;
    void showInformation(const QString& text) override;
    InstallRequest installRequest(bool encryptedOnly) const;

    ViewerState state_;
    ViewerStart start_;
    WindowPort& window_;
    std::unique_ptr<platform::IniFile> settings_;
    std::unique_ptr<browser::FolderBrowser> browser_;
    std::unique_ptr<browser::Navigator> navigator_;
    std::unique_ptr<browser::SearchFilter> search_;
    std::unique_ptr<browser::FolderThumbnails> thumbnails_;
    std::shared_ptr<colour::DisplayColourStage> colourStage_;  // shared by every decode, read-ahead included
    std::unique_ptr<viewer::PictureOpener> opener_;
    std::unique_ptr<crypto::PasswordCommands> passwords_;
    browser::BookmarkCursor bookmarks_;
    std::unique_ptr<browser::Slideshow> slideshow_;
    bool swallowClick_ = false;  // the press that ended a slideshow: its release is not a click
    std::function<void(browser::Command)> commandWatcher_;
    browser::FolderBanner* banner_ = nullptr;
    std::unique_ptr<platform::FolderWatcher> watcher_;
    std::unique_ptr<platform::NullMediaPlayer> nullPlayer_;
    std::unique_ptr<FilesAdapter> filesPorts_;
    std::unique_ptr<files::FileCommands> files_;
    std::unique_ptr<EditingAdapter> editPorts_;
    std::unique_ptr<editing::EditCommands> edits_;
    std::unique_ptr<ScreenTools> tools_;
    // Video playback, the file-request service, the change of password.
    void initVideo();
    void connectPlayer(platform::MediaPlayer* old);
    void startVideoServices();
    void shutdownVideo();
    std::unique_ptr<VideoAdapter> videoPorts_;
    std::unique_ptr<viewer::VideoOpener> video_;
    std::unique_ptr<crypto::RequestService> requests_;
    std::unique_ptr<crypto::ChangePasswordCommand> changePassword_;
    platform::MediaPlayer* player_ = nullptr;
    bool started_ = false;
    bool startDone_ = false;  // Start() has returned (the window is up when it shows)
    bool shutDown_ = false;
    bool ending_ = false;              // the event loop has stopped: hand-overs are kept, not handled
    std::vector<QByteArray> unhandledHandovers_;
    bool settingsUnreadable_ = false;  // the file exists but could not be read
    bool captionEditing_ = false;      // the list's caption editor is open
    bool relistAfterEditing_ = false;  // a folder change waits for it to close
    // Messages that list a folder wait while a folder-wide command walks the
    // list (FolderBrowser::walking) and are handled when it ends.
    bool relistAfterWalk_ = false;
    std::vector<QByteArray> handoversAfterWalk_;
    void walkEnded();
};

} // namespace telvarin
