#pragma once
// The viewer's commands by name. Keys (key_map.h), the mouse wheel, tool
// buttons and menu items all reach the program through these names, and the
// controller runs each one in one place, so a command is changed once and
// acts the same whichever way it was asked for.

namespace telvarin::browser {

enum class Command {
    None,
    // Keys of the dispatcher, in its order.
    Escape,               // close the search box, or leave full screen / the player's full screen, or hide
    ShowSearch,           // F3
    ToggleFullScreen,     // Shift+Enter: full screen, or the player's own full screen for a video
    EnterSelected,        // Enter, double click
    ZoomInAtCentre,       // Ctrl alone
    PanDown,              // Shift+Up: the picture moves down by its height div 30
    MoveUp1,              // Up, sbMovePrevious
    PanUp,                // Shift+Down
    MoveDown1,            // Down, sbMoveNext
    PanRight,             // Shift+Left
    MoveUp5,              // Left, right button on sbMovePrevious
    PanLeft,              // Shift+Right
    MoveDown5,            // Right, right button on sbMoveNext
    GoUpAndLeaveFullScreen,  // Backspace
    DeletePermanently,    // Shift+Delete: for good, never to the trash
    DeleteSelected,       // Delete: to the trash (the setting), else for good
    HelpPage,             // F1, mnuAyuda
    RenameSelected,       // F2
    Relist,               // F5
    ForgetPassword,       // F6, mnuForgetPassword
    EncryptSelected,      // F7, mnuEncryptFile
    DecryptSelected,      // F8, mnuDecryptFile
    AddBookmark,          // F9, mnuSetearBookMark
    BookmarkBackward,     // Shift+F10
    BookmarkForward,      // F10, mnuIraBookMark
    SwitchFit,            // F11, sbSwitchAutoAjustar
    ToggleReadOnlyMark,   // F12, mnuTrogleMark
    Rotate90Left,         // Alt+Q, mnuRotate90Left
    Rotate90Right,        // Alt+W, mnuRotate90Right
    ShrinkToMySize,       // Alt+S, mnuScrinkToMySize
    PageUp,               // Page Up: 20 back in full screen, else the list's page and WM_PAGEUP_AGAIN
    PageDown,             // Page Down
    SelectLast,           // End
    SelectFirst,          // Home
    ToggleExifInPicture,  // Ctrl+Alt+E, mnuEXIFinPicture
    ShowExifWindow,       // Alt+E, mnuExif
    ToggleEncryptedFilter,  // Alt+F: the button's state inverted, then applied
    Slideshow,            // F4, mnuSlideShow: the slideshow from the selected entry
    ToggleThumbnails,     // Alt+M, mnuMiniaturas: the thumbnail view on or off
    MoveUpRow,            // Up in the thumbnail view: the entry a line of the grid above
    MoveDownRow,          // Down in the thumbnail view: the entry a line below
    ZoomToActualSize,     // Alt+1, mnuZoom100: the picture at 100% (a picture pixel on a screen pixel)
    // Buttons and menu items without a key of their own.
    GoUp,                 // sbFolderUp
    ChooseFolder,         // sbChooseFolder
    FullScreenOn,         // sbFullScreen
    EncryptedFilterClicked,  // sbListEncrypted (the button already toggled)
    HideSearch,           // imgQuitarFiltro
    ToggleContinueNextFolder,  // mnuFindeCarpeta
    ToggleAutoHide,       // mnuAutoHide
    ToggleAutoAjustar,    // mnuAutoAjustar
    ToggleSmartOrder,     // mnuSmartOrder
    ToggleDateOrder,      // mnuOrdenFecha: files by the date the photo was taken
    ToggleVexingCursor,   // mnuMoveVexingCursor
    CopySelected,         // sbCopyFile
    SettingsDialog,       // mnuConfiguraciones
    AboutPage,            // mnuAcercaDe
    SetDefaultFolder,     // mnuSetearcomoCarpetaDefault
    NewDefaultFolderOnDesktop,  // mnuDefaultNuevaCarpeta
    CopyModeOn,           // mnuCopyMode
    MoveModeOn,           // mnuMoveMode
    InstallFull,          // mnuInstalarCompleto
    InstallEncryptedOnly, // mnuInstalarSoloEncriptado
    EncryptFolder,        // mnuEncryptDir
    DecryptFolder,        // mnuDecryptDir
    ChangePassword,       // mnuCambiarPassword
    EnterPassword,        // mnuIngresarPassword
    ReadOnlyAll,          // mnuSetReadOnlyAll
    ReadOnlyNone,         // mnuSetReadOnlyNone
    MoveAllReadOnly,      // mnuMoveAllReadOnly
    RenumberAll,          // mnuRenombrarBulk
    Rotate180,            // mnuRotate180
    FlipHorizontal,       // mnuFlipH
    FlipVertical,         // mnuFlipV
    ShrinkFolderToMySize, // mnuScrinkToMySizeFolder
    AdjustBrightness,     // mnuAjustarBrillo
};

} // namespace telvarin::browser
