#pragma once
// What the viewer's controller asks of its main window. The form implements it
// with one adapter (app/frm_viewer.cpp); tests implement it with a recorder.
// Every call is a plain order to the widgets: the rules of when and why live
// in the controller.
//
// Coordinates are the desktop's, in pixels. Thread: user-interface thread.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

#include "app/settings.h"

namespace telvarin::browser {
class BannerLabel;
}

namespace telvarin {

// Menu items whose check marks hold settings or switches.
enum class MenuCheck {
    AutoHide,          // mnuAutoHide
    AutoAjustar,       // mnuAutoAjustar
    FindeCarpeta,      // mnuFindeCarpeta
    SmartOrder,        // mnuSmartOrder
    CopyMode,          // mnuCopyMode
    MoveMode,          // mnuMoveMode
    MoveVexingCursor,  // mnuMoveVexingCursor
    EXIFinPicture,     // mnuEXIFinPicture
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
    // Full screen ends: the full-screen window goes, the normal one is back.
    virtual void leaveFullScreen() = 0;
    // The graph window is hidden and the quick-buttons window closed.
    virtual void closeToolWindows() = 0;
    // Every open decryption-password prompt closes with the abort result.
    virtual void abortPasswordPrompts() = 0;
};

} // namespace telvarin
