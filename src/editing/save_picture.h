#pragma once
// Writing an edited picture over its file.
//
// A JPEG: the old file's metadata is read (the EXIF block less its thumbnail,
// the APP13 and comment segments; nothing when it has no EXIF record), a file
// its owner may not write is refused untouched, a backup of the old file is
// made under the picture's name followed by ".backup" (an existing one is
// never replaced: a stale backup refuses every save of that picture until it
// is removed), the new picture goes over the file with the old metadata in
// front, and the backup is removed. The write is crash-safe: the new content
// goes to a hidden file beside the picture, is flushed, and replaces the
// picture by a rename, so a crash or a full disk leaves the old picture or
// the new one, never a mixture. A failed write leaves the backup in place.
//
// The backup is a second name for the old file (a hard link) where the file
// system has them: the write never changes the old file's content, only
// which file the picture's name refers to, so the link holds the old picture
// at no cost. Elsewhere it is a copy.
//
// A Windows bitmap: refused when marked read-only, otherwise written as a
// 24-bit BMP, crash-safe, without metadata, and without a backup unless the
// old picture is to be kept (below).
//
// Keeping the old picture: with `keepOld` given, the backup (made for a
// bitmap too) is handed to it once the new picture is in place, instead of
// being removed; it returns true when it took the backup away (the viewer
// puts it in the desktop's trash), false to have it removed as usual.
//
// A symbolic link is followed: the picture it names is replaced, not the link.
// Either way the file keeps its owner, group and permission bits, and gets
// the time of the write as its modification time.
//
// Paths are bytes (encodePath form). Plain C++; any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editing/transform.h"

namespace telvarin::editing {

enum class SaveOutcome {
    Saved,
    ReadOnly,      // the owner may not write the file (or its mode cannot be read): untouched
    BackupFailed,  // the backup could not be made (one exists already): untouched
    WriteFailed,   // the system refused the write: the picture is the old one, the backup stays
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    int error = 0;  // errno of a failed backup or write
};

// The backup's name: the picture's path followed by ".backup".
std::string BackupPathOf(const std::string& path);

// Takes the backup of the replaced picture (path in encodePath form); true
// when it is gone from beside the picture.
using KeepOld = std::function<bool(const std::string& backup)>;

// `upright`: the new pixels are the old ones turned as the EXIF Orientation
// tag said (and as the user asked): the carried EXIF block then says
// Orientation 1 and this pixel size (metadata's MarkUpright).
SaveResult SaveJpegOver(const std::string& path, std::span<const std::uint8_t> encoded, const KeepOld& keepOld = {},
                        std::optional<PictureSize> upright = std::nullopt);
SaveResult SaveBmpOver(const std::string& path, const RgbView& pixels, const KeepOld& keepOld = {});

// A 24-bit bottom-up Windows bitmap of the pixels (rows padded to 4 bytes).
// Throws PictureTooLarge when the file would pass 4 GiB.
std::vector<std::uint8_t> EncodeBmp24(const RgbView& pixels);

} // namespace telvarin::editing
