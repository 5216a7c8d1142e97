#include "crypto/rekey.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace telvarin::crypto {
namespace {

struct Entry {
    std::string name;
    bool folder;
};

std::vector<Entry> ReadFolder(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) throw FileError(folder, errno);
    std::vector<Entry> entries;
    errno = 0;
    while (const dirent* e = readdir(dir.get())) {
        std::string name = e->d_name;
        if (name.empty() || name.front() == '.') continue;
        struct stat st {};
        if (lstat((folder + name).c_str(), &st) != 0) throw FileError(folder + name, errno);
        entries.push_back({std::move(name), S_ISDIR(st.st_mode)});
        errno = 0;
    }
    if (errno != 0) throw FileError(folder, errno);
    return entries;
}

void Walk(const std::string& folder, const Password& oldPassword, const Password& newPassword, bool recursive,
          RekeyCounters& counters, const RekeyEvents& events)
{
    ++counters.folders;
    for (const Entry& e : ReadFolder(folder)) {
        const std::string path = folder + e.name;
        if (e.folder) {
            if (recursive) Walk(path + "/", oldPassword, newPassword, recursive, counters, events);
            continue;
        }
        if (!IsEncryptedName(e.name)) continue;

        const CryptFileResult dec = CryptFile(path, oldPassword, Direction::Decrypt, false, {}, events.progress);
        if (dec.reported && dec.wrongPassword && events.onWrongPassword) events.onWrongPassword();
        if (dec.resultName.empty()) {
            ++counters.errors;
            if (events.onFile) events.onFile(path, dec, nullptr);
            continue;
        }
        const CryptFileResult enc =
            CryptFile(dec.resultName, newPassword, Direction::Encrypt, false, {}, events.progress);
        if (enc.resultName.empty())
            ++counters.errors;
        else
            ++counters.reencrypted;
        if (events.onFile) events.onFile(path, dec, &enc);
    }
}

} // namespace

bool RekeyFolder(std::string folder, const Password& oldPassword, const Password& newPassword, bool recursive,
                 RekeyCounters& counters, const RekeyEvents& events)
{
    if (newPassword.CheckKey() != PasswordError::None) return false;
    if (folder.empty() || folder.back() != '/') folder += '/';
    Walk(folder, oldPassword, newPassword, recursive, counters, events);
    return true;
}

std::string RekeySummary(const RekeyCounters& counters, std::string_view lineBreak)
{
    std::string s = "Archivos Reencriptados OK: " + std::to_string(counters.reencrypted);
    s.append(lineBreak).append("Errores: " + std::to_string(counters.errors));
    s.append(lineBreak).append("Carpetas Afectadas: " + std::to_string(counters.folders));
    return s;
}

} // namespace telvarin::crypto
