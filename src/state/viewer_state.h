#pragma once
// ViewerState: the viewer's private fields, by the names every subsystem uses,
// grouped by concern. The application owns the whole record and hands each
// subsystem the part it works on (the browser a BrowserState&, the shell a
// ShellState&...). Settings-backed fields get their start value from the
// settings store at start; the values below are those before it is read.
//
// Windows, widgets and threads are not state: the forms and controllers that
// own them keep them.

#include "state/browser_state.h"
#include "state/crypto_state.h"
#include "state/files_state.h"
#include "state/shell_state.h"
#include "state/view_state.h"

namespace telvarin {

struct ViewerState {
    ShellState shell;
    BrowserState browser;
    ViewState view;
    CryptoState crypto;
    FilesState files;
};

} // namespace telvarin
