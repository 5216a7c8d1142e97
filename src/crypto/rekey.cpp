#include "crypto/rekey.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "text/translatable.h"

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
        if (lstat((folder + name).c_str(), &st) == 0) {
            entries.push_back({std::move(name), S_ISDIR(st.st_mode)});
        } else if (errno != ENOENT) {
            // Not examinable: taken as a file, whose own error is counted.
            entries.push_back({std::move(name), false});
        } // else gone since it was listed
        errno = 0;
    }
    if (errno != 0) throw FileError(folder, errno);
    return entries;
}

void CountError(const std::string& path, const FileError& error, RekeyCounters& counters, const RekeyEvents& events)
{
    ++counters.errors;
    if (events.onError) events.onError(path, error);
}

void Walk(const std::string& folder, const Password& oldPassword, const Password& newPassword, bool recursive,
          RekeyCounters& counters, const RekeyEvents& events, bool top)
{
    ++counters.folders;
    std::vector<Entry> entries;
    try {
        entries = ReadFolder(folder);
    } catch (const FileError& e) {
        if (top) throw;
        CountError(folder, e, counters, events);
        return;
    }
    for (const Entry& e : entries) {
        const std::string path = folder + e.name;
        if (e.folder) {
            if (recursive) Walk(path + "/", oldPassword, newPassword, recursive, counters, events, false);
            continue;
        }
        if (!IsEncryptedName(e.name)) continue;

        if (events.beforeFile) events.beforeFile(path);
        CryptFileResult r;
        try {
            r = RekeyFile(path, oldPassword, newPassword, events.progress);
        } catch (const FileError& error) {
            CountError(path, error, counters, events);
            continue;
        }
        if (r.reported && r.wrongPassword && events.onWrongPassword) events.onWrongPassword();
        if (r.outcome == CryptOutcome::Done)
            ++counters.reencrypted;
        else
            ++counters.errors;
        if (events.onFile) events.onFile(path, r);
    }
}

} // namespace

bool RekeyFolder(std::string folder, const Password& oldPassword, const Password& newPassword, bool recursive,
                 RekeyCounters& counters, const RekeyEvents& events)
{
    if (newPassword.CheckKey() != PasswordError::None) return false;
    if (folder.empty() || folder.back() != '/') folder += '/';
    Walk(folder, oldPassword, newPassword, recursive, counters, events, true);
    return true;
}

std::string RekeySummary(const RekeyCounters& counters, std::string_view lineBreak,
                         const std::function<std::string(const char*)>& label)
{
    auto shown = [&label](const char* spanish) { return label ? label(spanish) : std::string(spanish); };
    std::string s = shown(QT_TRANSLATE_NOOP("crypto", "Archivos Reencriptados OK: "));
    s.append(std::to_string(counters.reencrypted)).append(lineBreak);
    s.append(shown(QT_TRANSLATE_NOOP("crypto", "Errores: "))).append(std::to_string(counters.errors)).append(lineBreak);
    s.append(shown(QT_TRANSLATE_NOOP("crypto", "Carpetas Afectadas: "))).append(std::to_string(counters.folders));
    return s;
}

} // namespace telvarin::crypto
