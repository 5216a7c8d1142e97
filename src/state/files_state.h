#pragma once
// Preferences of the file and editing commands.

#include <QString>

namespace telvarin {

struct FilesState {
    QString folderDefault;    // target folder of copy and move, ends in "/" (settings)
    bool copyMode = true;     // true: copy to folderDefault; false: move (settings)
    int shrinkToMySize = 640; // longest side when shrinking, pixels (settings)
    bool useTrash = true;     // Delete and the edits that replace a picture send it to the trash (settings)
};

} // namespace telvarin
