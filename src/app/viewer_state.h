#pragma once
// ViewerState: the main window's private fields, in one record that every
// subsystem reads and writes by these names. Settings-backed fields get their
// start value from the settings store when the window is created; the values
// below are those before settings are loaded.
//
// Paths are absolute and use "/"; a folder path always ends in "/".

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace telvarin {

// What the picture area holds. Values are stored and compared as numbers.
enum class ContentKind : int { Video = 0, Picture = 1, None = 2 };

// One icon-cache entry: key ("FOLDER", ".JPG", "SETUP.EXE"...) to image-list index.
struct IconKey {
    QString key;
    int index = -1;
};

struct ViewerState {
    bool pointerEntered = false;      // pointer inside the window since it was last hidden
    QString folderDefault;            // target folder of copy and move (settings)
    int dragOriginX = -1;             // where a drag on the picture began; -1: no drag
    int dragOriginY = -1;
    bool dragMoved = false;
    bool visiting = false;            // shown file came from outside and the user has not navigated since
    QString returnPath;               // file or folder shown before a hand-over; empty: none
    QString currentFolder;            // listed folder, ends in "/"; empty before the first listing
    std::vector<IconKey> iconKeys;    // icon cache
    bool copyMode = true;             // true: copy to folderDefault; false: move (settings)
    ContentKind contentKind = ContentKind::None;
    QString folderPassword;           // the one remembered password (memory only)
    QString encryptDescription;
    QString fileDescription;
    bool wrongPassword = false;
    bool passwordRefused = false;
    bool forgetPasswordOnLeave = false;
    bool noDecryptMark = false;
    bool selectionLocked = false;     // a bulk operation runs: selecting does not open
    QString tempPrefix;               // private temporary folder + "/msidtf"
    bool tempFilesPending = false;
    int vexingCount = 0;
    bool searchActive = false;
    QString lastFilterText;
    bool showEncrypted = true;        // files whose extension ends in "_" are listed
    bool encryptedFilterToggled = false;
    int monitorCount = 1;             // suffix of the window placement settings
    bool fitOverride = false;
    bool showPending = false;         // window about to be shown
    bool fullScreen = false;
    QWidget* fullScreenWindow = nullptr;
    bool climbingFolders = false;
    bool askInstall = true;
    bool askUpgrade = true;
    QStringList ignoredExtensions;    // dot included, as stored; compared ignoring case; never listed (settings)
    bool autoHide = false;
    bool autoAjustar = true;
    bool continueNextFolder = true;
    long double nameDeviation = 0;    // scatter of the listed folder's file names
    bool alphabeticalByDeviation = false;
    bool smartOrder = false;
    int shrinkToMySize = 640;         // longest side when shrinking, pixels
    QString joinFolder1;              // joined folder and its host, each ending in "/"
    QString joinFolder2;
    bool joinedView = false;
    QString bookMarksList;            // one path per line, newest first
};

} // namespace telvarin
