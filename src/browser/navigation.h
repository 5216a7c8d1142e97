#pragma once
// Walking through the folders: the next and previous commands within a folder
// and on into the next folder at the same depth of the tree, going up, entering
// the selected entry, and choosing a folder.
//
// With ContinueNextFolder on, the next command at the end of a folder climbs to
// the parent (GoUp, which selects the folder just left), takes the parent's
// next entry (climbing further when the folder was the parent's last) and, if
// that entry is a folder, enters it: each climb is matched by one descent, so
// the walk keeps its depth where the tree allows. A folder named exactly
// "RECYCLED" is never entered. Every climb posts WM_CHECK_FULLSCREEN.
//
// Works on the browser's state and list; reaches the window through
// NavigationPorts. Paths as in browser/listing.h. Thread: user-interface thread.

#include <QString>

#include <optional>

namespace telvarin {
struct BrowserState;
}

namespace telvarin::browser {

class FolderBrowser;

class NavigationPorts {
public:
    virtual ~NavigationPorts() = default;
    // WM_CHECK_FULLSCREEN is posted to the main window (once per climb).
    virtual void postCheckFullScreen() = 0;
    // The walk stopped on a file in a folder it climbed to: name that folder
    // (the banner shows only in full screen and not while climbing).
    virtual void showFolderBanner(const QString& folder) = 0;
    // A successful move ends a visit from outside (visiting, returnPath).
    virtual void endVisit() = 0;
    // Opens a file with the desktop's program for it.
    virtual void openWithDesktop(const QString& path, const QString& workingFolder) = 0;
    // The desktop's folder chooser, showing files too; the chosen folder or
    // file (a folder without a trailing "/"), or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& title) = 0;
    // The status line (an error of the walk).
    virtual void setStatus(const QString& text) = 0;
};

// Spanish; shown through QCoreApplication::translate("browser", ...).
inline constexpr char kChooseFolderTitle[] =
    QT_TRANSLATE_NOOP("browser", "Seleccione la carpeta que desea explorar");
inline constexpr char kRecycledFolder[] = "RECYCLED";

// The text of `path` up to and including its second-to-last "/" (searched from
// the character before the last); empty when there is none: "/" has no parent.
QString ParentFolder(const QString& path);
// The text of `currentFolder` between its last two "/".
QString CurrentFolderName(const QString& currentFolder);

class Navigator {
public:
    Navigator(BrowserState& state, FolderBrowser& browser, NavigationPorts& ports);

    // step >= 1 (1, 5, or a line of the thumbnail grid). A step that would
    // pass the end becomes 1.
    void MoveDown(int step);
    void MoveUp(int step);
    void GoUp();
    void EnterSelected();
    void ChooseFolder();

    // A folder treated as the top of the tree (no parent above it), as "/" is.
    // Empty (the default): only "/". Tests walk a temporary tree this way.
    void setRootFolder(const QString& folder) { root_ = folder; }

private:
    void moveDown(int step);
    void moveUp(int step);
    QString parentOf(const QString& folder) const;
    // Lists `folder` and selects its first (or last) entry when it has any.
    void enter(const QString& folder, bool last);
    // The folder path of the selected entry when it is one the walk enters.
    std::optional<QString> enterableSelection() const;

    BrowserState& state_;
    FolderBrowser& browser_;
    NavigationPorts& ports_;
    QString root_;
};

} // namespace telvarin::browser
