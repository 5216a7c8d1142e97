#pragma once
// Re-encrypting with a new password every encrypted file of a folder that
// opens with an old one, optionally through all its sub-folders. Each file
// goes through the ordinary decrypt and encrypt of the container: it is
// decrypted to its plain name and encrypted again from there, so its name
// does not change.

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
    // After each encrypted file: its path, the decrypt step's result, and the
    // encrypt step's result (null when the decrypt step produced no file).
    std::function<void(const std::string& path, const CryptFileResult& decrypt, const CryptFileResult* encrypt)> onFile;
    // A file did not open with the old password; the viewer forgets its
    // remembered password here. The walk goes on with the old password.
    std::function<void()> onWrongPassword;
    // Progress within each file's steps (may throw to cancel the walk).
    Progress progress;
};

// Walks folder (a trailing "/" is added when missing): counts the folder,
// takes every entry whose name does not begin with "." (the names of a folder
// are read before any file is changed, so that a re-encrypted file is never
// met twice), walks sub-folders when recursive (symbolic links to folders are
// not followed, so a loop cannot recur forever), and re-encrypts every file
// with an encrypted name: one more re-encrypted when both steps produced a
// file, one more error otherwise. A file that fails (wrong password, no-decrypt
// flag, a source that cannot be deleted) stays as it was on disk.
//
// Returns false, touching nothing, when newPassword makes no usable key
// (empty, or failing the weak-key test): every file would otherwise be left
// decrypted. Throws FileError when a folder or file cannot be read or
// written; the walk stops there.
bool RekeyFolder(std::string folder, const Password& oldPassword, const Password& newPassword, bool recursive,
                 RekeyCounters& counters, const RekeyEvents& events = {});

// "Archivos Reencriptados OK: <n>\r\nErrores: <n>\r\nCarpetas Afectadas: <n>"
std::string RekeySummary(const RekeyCounters& counters, std::string_view lineBreak = "\r\n");

} // namespace telvarin::crypto
