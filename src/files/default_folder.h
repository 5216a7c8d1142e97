#pragma once
// The default folder: where the copy button copies or moves the selected
// file, and the new folders made on the desktop to become it.
//
// Paths are decoded file names (platform/native_path.h); folders end in "/".

#include <QString>

#include "files/file_transfer.h"

namespace telvarin::files {

// Where a copy to the default folder landed.
enum class CopyPlace {
    DefaultFolder,  // in the default folder, under the name or "x", "y", "z" + the name
    HomeFolder,     // the default folder took none of them: in the home folder
    Nowhere,        // not copied at all
};

struct CopyOutcome {
    CopyPlace place = CopyPlace::Nowhere;
    QString target;  // the copy's path; empty when Nowhere
};

// Copies folder + name to folderDefault + name; if that fails (the name is
// taken, the folder is missing...), to folderDefault + "x" + name, then "y",
// then "z"; then to home + name. No copy replaces anything. A default folder
// that is not an absolute path counts as missing.
CopyOutcome CopyToDefaultFolder(const QString& folder, const QString& name, const QString& folderDefault,
                                const QString& home, const Progress& progress = {});

// Makes one new folder: base + "/", else base + "1/", "2/", "3/" (a name
// that exists counts as a failure). Returns the folder made, with its
// trailing "/", or an empty string when all four failed. The folder that
// holds them (the desktop) is made first when it does not exist yet.
QString MakeNumberedFolder(const QString& base);

} // namespace telvarin::files
