#pragma once
// The settings store: every persistent preference, read once when the main
// window is created (LoadSettings) and written as a whole at fixed moments
// (SaveSettings). Between those moments only the in-memory fields change.
//
// The store is a ValueStore (the INI file "Telvarin.ini", section
// "QWXSettings"); every value is text: integers in decimal, booleans "0"/"1",
// the extension list as comma text, the bookmark list as lines ended by CR LF.
//
// Thread: the user-interface thread.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

#include "platform/ini_file.h"
#include "platform/language.h"
#include "state/viewer_state.h"

namespace telvarin {

inline constexpr char kSettingsFileName[] = "Telvarin.ini";
inline constexpr char kSettingsSection[] = "QWXSettings";

// The window as designed: its top-left corner and client size, and the width
// of the list side. These are the defaults of the placement keys.
inline constexpr int kDesignTop = 247;
inline constexpr int kDesignLeft = 422;
inline constexpr int kDesignClientWidth = 802;
inline constexpr int kDesignClientHeight = 416;
inline constexpr int kDesignSplitterWidth = 150;
// A window whose corner lies closer than this to the primary screen's right
// or bottom edge is moved back to kReachableFallback.
inline constexpr int kReachableMargin = 20;
inline constexpr int kReachableFallback = 100;

// Placement of the main window, pixels in the desktop's coordinates. top/left:
// the frame's corner; width/height: the client area (the frame is the window
// manager's and unknown before the window is shown); splitterWidth: width of
// the list side. The rectangle is the normal one also while the window is
// maximised, which `maximized` tells (the key "Maximized.<monitors>", a key
// of this program's own).
struct WindowPlacement {
    int top = kDesignTop;
    int left = kDesignLeft;
    int height = kDesignClientHeight;
    int width = kDesignClientWidth;
    int splitterWidth = kDesignSplitterWidth;
    bool maximized = false;
};

// What LoadSettings needs to know besides the store.
struct SettingsContext {
    QSize primaryScreen;       // size of the primary monitor, pixels
    QString programPath;       // the program's own full path (default start target)
    QString homeFolder;        // default "FolderDefault", ends in "/"
    QString programVersion;    // FileVersionString of the program; may be empty
};

// What LoadSettings reads that lives outside ViewerState.
struct LoadedSettings {
    WindowPlacement placement;
    bool modeVexingCursor = true;  // check mark of mnuMoveVexingCursor
    bool exifInPicture = true;     // check mark of mnuEXIFinPicture
    QString startTarget;           // "File": the start target
};

// What SaveSettings takes from the window.
struct WindowSnapshot {
    WindowPlacement placement;
    bool modeVexingCursor = true;
    bool exifInPicture = true;
    std::optional<QString> selectedName;  // caption of the selected entry; nullopt: none selected
};

// The smallest client area a placement may ask for, pixels: the list side
// (at least 140) beside a picture area that still shows something.
inline constexpr int kMinPlacementWidth = 200;
inline constexpr int kMinPlacementHeight = 100;

// Reads every key into state (the settings-backed fields) and into the result.
// state.shell.monitorCount must be set: it is the suffix of the placement keys.
// A missing key, or an integer or boolean that is not a valid integer, gives
// its default. The placement is already kept reachable on the primary screen
// (the corner rule); BoundedPlacement then fits it to the screens.
LoadedSettings LoadSettings(const platform::ValueStore& store, ViewerState& state, const SettingsContext& ctx);

// A placement that fits the desktop: the size at least the minimum above and at
// most the available area of the screen the window lands on, and the whole
// window inside that area. The screen is the one whose available area holds
// the frame's corner, else the first of `availableAreas` (the primary screen).
// Any stored numbers are accepted, the extremes of int included. With no
// screens at all the placement is returned unchanged.
WindowPlacement BoundedPlacement(const WindowPlacement& p, const QList<QRect>& availableAreas);

// Writes every key in the fixed order. "File" is written only when not
// visiting and an entry is selected (currentFolder + its name), or else when
// returnPath is not empty (returnPath); otherwise the stored value is kept.
void SaveSettings(platform::ValueStore& store, const ViewerState& state, const WindowSnapshot& window,
                  const QString& programVersion);

// The setting "Idioma" as stored (read on its own before the window exists,
// since the language is chosen before any text is made).
platform::LanguageSetting StoredLanguageSetting(const platform::ValueStore& store);

// "ASK_UPGRADE" followed by the version (the bare key when it is empty).
QString askUpgradeKey(const QString& programVersion);

// The path unchanged when it is empty or already ends in "/", else path + "/".
QString WithTrailingBackslash(const QString& path);

// The hint of sbCopyFile: "Copiar a " or "Mover a " followed by the folder.
QString CopyButtonHint(bool copyMode, const QString& folderDefault);

// Integer as the store reads it: optional leading blanks, an optional sign and
// decimal digits that fit in 32 bits; anything else gives nullopt.
std::optional<int> parseStoredInteger(const QString& text);

} // namespace telvarin
