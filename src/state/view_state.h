#pragma once
// What the picture area shows and how: content kind, fitting, the drag on the
// picture, full screen and the pointer tools' counter.

namespace telvarin {

// What the picture area holds. Values are stored and compared as numbers.
enum class ContentKind : int { Video = 0, Picture = 1, None = 2 };

struct ViewState {
    ContentKind contentKind = ContentKind::None;
    bool autoAjustar = true;   // fit pictures to the area (settings)
    bool fitOverride = false;  // per-picture inversion of autoAjustar
    bool keepZoom = false;     // the next picture opens at the zoom and place of the one left (settings)
    bool orientByExif = true;  // "Orientar según EXIF": pictures shown upright as their tag says (settings)
    bool colourManagement = true;  // "Gestión de color": embedded profiles converted to the display's (settings)
    int dragOriginX = -1;      // where a drag on the picture began, area pixels; -1: no drag
    int dragOriginY = -1;
    bool dragMoved = false;    // the picture moved since the button went down
    bool fullScreen = false;
    int vexingCount = 0;       // counter of the vexing-cursor tool
};

} // namespace telvarin
