#pragma once
// Re-encrypting with a new password every encrypted file of a folder that
// opens with an old one, optionally through all its sub-folders. Each file is
// re-encrypted in one streamed pass from its old container to its new one
// (RekeyFile, container.h): no plain file is ever written, the name does not
// change, and a file that fails keeps its old container.

#include <cstdint>
#include <functional>
#include <string>

#include "crypto/container.h"
#include "crypto/password.h"

namespace telvarin::crypto {

// Counters of one run; the caller resets them.
struct RekeyCounters {
    uint64_t reencrypted = 0;
    uint64_t errors = 0;
    uint64_t folders = 0;
};

struct RekeyEvents {
    // Before each encrypted file is re-encrypted (may throw to cancel the walk).
    std::function<void(const std::string& path)> beforeFile;
    // After each encrypted file: its path and what RekeyFile did with it.
    std::function<void(const std::string& path, const CryptFileResult& result)> onFile;
    // A file or sub-folder that could not be read or written, or is not a
    // regular file; it counts as one error and the walk goes on.
    std::function<void(const std::string& path, const FileError& error)> onError;
    // A file did not open with the old password; the viewer forgets its
    // remembered password here. The walk goes on with the old password.
    std::function<void()> onWrongPassword;
    // Progress within each file (may throw to cancel the walk: the file being
    // re-encrypted keeps its old container).
    Progress progress;
};

// Walks folder (a trailing "/" is added when missing): counts the folder,
// takes every entry whose name does not begin with "." (the names of a folder
// are read before any file is changed, so that a re-encrypted file is never
// met twice), walks sub-folders when recursive (symbolic links to folders are
// not followed, so a loop cannot recur forever), and re-encrypts every entry
// with an encrypted name: one more re-encrypted when RekeyFile is Done, one
// more error otherwise. A file that fails (wrong password, no-decrypt flag,
// read-only, a link, not a regular file, unreadable, unwritable folder) stays
// as it was on disk, and the walk goes on.
//
// Returns false, touching nothing, when newPassword makes no usable key
// (empty, or failing the weak-key test). Throws FileError when the folder
// itself cannot be read; a sub-folder that cannot be read is one more error.
bool RekeyFolder(std::string folder, const Password& oldPassword, const Password& newPassword, bool recursive,
                 RekeyCounters& counters, const RekeyEvents& events = {});

// "Archivos Reencriptados OK: <n>\r\nErrores: <n>\r\nCarpetas Afectadas: <n>".
// `label` gives each of the three labels as shown (the viewer translates
// them, context "crypto"); by default the Spanish labels themselves.
std::string RekeySummary(const RekeyCounters& counters, std::string_view lineBreak = "\r\n",
                         const std::function<std::string(const char*)>& label = {});

} // namespace telvarin::crypto
