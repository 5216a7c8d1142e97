#pragma once
// The application shell's decisions, free of widgets: the command line, the
// hand-over from a second instance and the AutoHide test. They act on the
// shell's state (state/shell_state.h, which describes visiting / returnPath)
// and reach the window and the file list only through ShellPorts, so that
// tests drive them with a scripted fake.
//
// Paths are decoded losslessly from their bytes (platform/native_path.h).
//
// Thread: the user-interface thread.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

#include "state/shell_state.h"
#include "state/view_state.h"

namespace telvarin {

inline constexpr char kAutorunOption[] = "-AUTORUN";
inline constexpr char kFullScreenOption[] = "-FULLSCREEN";

class ShellPorts {
public:
    virtual ~ShellPorts() = default;
    // A file or a folder exists at the (absolute) path.
    virtual bool pathExists(const QString& path) = 0;
    // A modal error box with an OK button.
    virtual void showError(const QString& text) = 0;
    // Lists the path's folder and selects its entry (the file list's OpenPath).
    virtual void openPath(const QString& path) = 0;
    // Where the window is: the listed folder followed by the selected entry's
    // name (the folder alone when nothing is selected).
    virtual QString currentPosition() = 0;
    virtual void autorunOpen() = 0;
    virtual void showFromTray() = 0;
    // Ends the program through its ordinary shutdown (asynchronously).
    virtual void endProgram() = 0;
    // The window's outer rectangle and the pointer, in screen coordinates.
    virtual QRect windowRect() = 0;
    virtual QPoint pointerPos() = 0;
};

struct CommandLine {
    bool autorun = false;
    bool fullScreen = false;
    bool anyArgument = false;            // at least one argument was given
    std::optional<QString> startTarget;  // the last valid path, absolute
};

// An argument made absolute against cwd, "." and ".." resolved and a trailing
// "/" kept (it means "list this folder"); the rest is kept as typed.
QString absoluteArgument(const QString& arg, const QString& cwd);

// An argument with a to z in capitals, as option words are compared.
QString UpperOptionWord(const QString& arg);

// Reads every argument in order: the option words in any letter case, else an
// existing file or folder (the last one wins; it sets visiting), else the
// error box "Parámetro: '<argument>' inválido!" and the next argument.
CommandLine ProcessCommandLine(const QStringList& args, const QString& cwd, ShellState& state, ShellPorts& ports);

// A name handed over by a second instance (already decoded from its bytes).
// "-AUTORUN" exactly runs AutorunOpen; any other non-empty name is opened as a
// visit, remembering where the window was (only for the first of a run of
// hand-overs). The window is shown in every case.
void HandOver(const QString& name, ShellState& state, ShellPorts& ports);

// One AutoHide test: true when the window must hide now. Going back to
// returnPath happens here; a one-file visit ends the program here (answer
// false). AutoHide rests in full screen and while a drag on the picture runs.
bool AutoHideCheck(ShellState& state, const ViewState& view, ShellPorts& ports);

// Leaves the visit: every navigation calls this.
void EndVisit(ShellState& state);

} // namespace telvarin
