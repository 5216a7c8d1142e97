#pragma once
// What the viewer's controller asks of its main window. The form implements it
// with one adapter (app/frm_viewer.cpp); tests implement it with a recorder.
// Every call is a plain order to the widgets: the rules of when and why live
// in the controller.
//
// Coordinates are the desktop's, in pixels. Thread: user-interface thread.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

#include "app/settings.h"
#include "app/settings_dialog.h"
#include "crypto/commands/change_password.h"
#include "crypto/commands/password_commands.h"
#include "viewer/tiles.h"

namespace telvarin::browser {
class BannerLabel;
}
namespace telvarin::viewer {
class ToolWindows;
class VideoWindow;
}
namespace telvarin::editing {
struct BrightnessSettings;
}

namespace telvarin {

// Menu items whose check marks hold settings or switches.
enum class MenuCheck {
    AutoHide,          // mnuAutoHide
    AutoAjustar,       // mnuAutoAjustar
    FindeCarpeta,      // mnuFindeCarpeta
    SmartOrder,        // mnuSmartOrder
    DateOrder,         // mnuOrdenFecha
    CopyMode,          // mnuCopyMode
    MoveMode,          // mnuMoveMode
    MoveVexingCursor,  // mnuMoveVexingCursor
    EXIFinPicture,     // mnuEXIFinPicture
    Miniaturas,        // mnuMiniaturas
};

// The EXIF overlay's two labels on the picture panel.
enum class FloatingLabel {
    Exif,      // lbFloatingEFIX
    Position,  // lbFloatingPos
};

class WindowPort {
public:
    virtual ~WindowPort() = default;

    // The window itself.
    virtual bool isShown() const = 0;  // visible and not minimised
    // Shows the window in its normal state, in front, with the keyboard focus.
    virtual void showAndActivate() = 0;
    // Hides the window so that nothing of the shown file is left on screen
    // while it goes (picture, list and player hidden and the caption blanked
    // during the hiding, then restored, the player only when showPlayer).
    // Without a notification area the window is minimised instead.
    virtual void hideToTray(bool trayAvailable, bool showPlayer) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QRect frameRect() const = 0;
    virtual QPoint pointerPos() const = 0;
    virtual WindowPlacement placement() const = 0;
    virtual void applyPlacement(const WindowPlacement& p) = 0;
    // The available area (without panels) of every screen, primary first.
    virtual QList<QRect> availableScreenAreas() const = 0;
    virtual QSize primaryScreenSize() const = 0;

    // The notification-area icon.
    virtual bool trayAvailable() const = 0;
    virtual void showTrayIcon() = 0;
    virtual void removeTrayIcon() = 0;

    // Modal boxes with an OK button.
    virtual void showError(const QString& text) = 0;
    virtual void showWarning(const QString& text) = 0;
    // The status line lblStatusBar.
    virtual void setStatus(const QString& text) = 0;

    // Controls.
    virtual void setMenuChecked(MenuCheck item, bool checked) = 0;
    virtual bool menuChecked(MenuCheck item) const = 0;
    virtual void setCopyFileHint(const QString& hint) = 0;
    virtual void setChooseFolderHint(const QString& hint) = 0;
    virtual void hideFloatingLabels() = 0;
    virtual void setSearchBoxVisible(bool visible) = 0;
    virtual void scrollToRow(int row) = 0;
    virtual void focusList() = 0;
    // lvArchivos drawn as a grid of thumbnails (browser::kThumbnailSide
    // pixels a side, the name below) or as the list of small icons; the rows,
    // the selection and the editor are the same in both.
    virtual void setThumbnailView(bool on) = 0;
    // Entries on one line of lvArchivos as drawn: 1 in the list, the grid's
    // columns in the thumbnail view.
    virtual int listColumns() const = 0;
    virtual void focusPlayer() = 0;
    // A key press and release sent to lvArchivos (Qt key code), at once or
    // posted (handled after the current event).
    virtual void sendKeyToList(int key) = 0;
    virtual void postKeyToList(int key) = 0;

    // The search box.
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;  // not counted as typing
    virtual void setSearchBoxNoMatch(bool noMatch) = 0;   // light red, or the window colour
    virtual void selectAllSearchText() = 0;
    virtual void focusSearchBox() = 0;                    // when the window is shown
    // The encrypted-files filter button sbListEncrypted.
    virtual bool encryptedButtonDown() const = 0;
    virtual void setEncryptedButtonDown(bool down) = 0;

    // The desktop: a file opened with its program; the folder chooser (a
    // folder or a file, nothing when cancelled).
    virtual void openWithDesktop(const QString& path, const QString& workingFolder) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title) = 0;
    // The label of the full-screen window, for the folder banner; nullptr
    // while there is no full-screen window.
    virtual browser::BannerLabel* bannerLabel() = 0;

    // The picture area: Imagen's pixels (drawn stretched to its bounds; null:
    // nothing), its bounds in the area, whether it takes the pointer; the
    // area's client size with the status panel, and that panel's height.
    virtual void setPicture(const QImage& image) = 0;
    // Finer pieces of a large zoomed picture drawn over it, placed by its own
    // size `natural` (viewer/tiles.h); an empty list: none.
    virtual void setPictureTiles(QSize natural, const QList<viewer::PictureTile>& tiles) {
        (void)natural;
        (void)tiles;
    }
    // Screen pixels per unit of the picture's bounds (more than 1 on a
    // high-density screen).
    virtual double devicePixelRatio() const { return 1.0; }
    virtual QRect pictureBounds() const = 0;
    virtual void setPictureBounds(const QRect& bounds) = 0;
    virtual void setPictureEnabled(bool enabled) = 0;
    virtual QSize pictureAreaSize() const = 0;
    virtual int statusBarHeight() const = 0;
    virtual QSize screenSize() const = 0;  // the screen the window is on
    virtual QString statusText() const = 0;
    virtual void setPlayerPanelVisible(bool visible) = 0;
    // imgEncrypted shown for an encrypted name, mnuEncryptFile enabled for a
    // plain one and mnuDecryptFile for an encrypted one; the marker's hint.
    virtual void setLockIcon(bool encryptedName) = 0;
    virtual void setEncryptionHint(const QString& hint) = 0;

    // The password prompts, modal.
    virtual crypto::EncryptPromptAnswer promptEncryptPassword() = 0;
    virtual crypto::DecryptPromptAnswer promptDecryptPassword() = 0;
    // The progress of a folder-wide command.
    virtual void beginProgress(const QString& title, int total) = 0;
    virtual bool stepProgress(int done) = 0;  // false: cancelled
    virtual void endProgress() = 0;
    // The clipboard's text (a capture of an encrypted picture is spoiled).
    virtual void setClipboardText(const QString& text) = 0;

    // Install and settings: the offer TFrmAsk (true for Yes; dontAskAgain
    // tells the check box), the program's icons for the desktop (SVG text by
    // file name), and the settings dialog on a page (0 first, 1 help, 2
    // about), its values on "&Aceptar", nothing otherwise.
    virtual bool askOnceDialog(const QString& message, bool& dontAskAgain) = 0;
    // A modal dialog is open (a password prompt, a message box...).
    virtual bool modalDialogShown() const = 0;
    virtual QByteArray iconFile(const QString& name) const = 0;
    virtual std::optional<ConfigValues> showSettingsDialog(int page, const ConfigValues& values,
                                                           long double nameDeviation, bool alphabetical) = 0;
    // Full screen ends: the full-screen window goes, the normal one is back.
    virtual void leaveFullScreen() = 0;
    // The graph window is hidden and the quick-buttons window closed.
    virtual void closeToolWindows() = 0;
    // The full-screen, quick-button and graph windows, the pointer and the
    // screen (viewer/tool_windows.h).
    virtual viewer::ToolWindows& toolWindows() = 0;
    // Every open decryption-password prompt closes with the abort result.
    virtual void abortPasswordPrompts() = 0;
    // The player panel and the wait spinner (viewer/video_opening.h).
    virtual viewer::VideoWindow& videoWindow() = 0;
    // The modal dialog TfrmCambiarPassword, preset with a folder and a
    // password; what it holds when closed with OK.
    virtual std::optional<crypto::ChangePasswordEntry> promptChangePassword(const QString& folder,
                                                                           const QString& password) = 0;

    // File commands (copy, marks, rename, renumber, delete).
    virtual void showInformation(const QString& text) = 0;  // modal, OK button
    // A warning box with Yes and No, Enter answering Yes when `yesByDefault`,
    // else No; true for Yes.
    virtual bool confirmWarning(const QString& text, bool yesByDefault) = 0;
    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& preset) = 0;
    // The caption editor of lvArchivos opens on the selected entry.
    virtual void editSelectedCaption() = 0;
    // lvArchivos stops or resumes painting (resuming draws it again), and
    // draws its rows again (the red of the marked files).
    virtual void setListPainting(bool on) = 0;
    virtual void repaintList() = 0;
    // A long copy's percentage on the status line, drawn at once.
    virtual void showProgress(int percent) = 0;
    // The user's desktop folder (no trailing "/").
    virtual QString desktopFolder() const = 0;

    // The EXIF overlay: a label's caption set (CR LF between lines) and the
    // label sized to it (its size returned); a label moved and shown, silver
    // on black in full screen, navy on the button colour otherwise.
    virtual QSize setFloatingLabelText(FloatingLabel label, const QString& caption) = 0;
    virtual void showFloatingLabel(FloatingLabel label, QPoint topLeft, bool fullScreenColours) = 0;
    // The picture information window for a listing, modal.
    virtual void showExifWindow(const QString& listing) = 0;
    // The modal brightness dialog: `preview` runs at every change of its
    // controls (position -100 to 100, black and white, non-linear); true when
    // closed with "&Aceptar".
    virtual bool adjustBrightness(const std::function<void(const editing::BrightnessSettings&)>& preview) = 0;
};

} // namespace telvarin
