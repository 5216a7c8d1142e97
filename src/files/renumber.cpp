#include "files/renumber.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/file_transfer.h"
#include "platform/native_path.h"

namespace telvarin::files {
namespace {

// The longest zero padding ("0000000000").
constexpr int kMaxPadding = 10;

QString formatNumber(qint64 number, int digits) {
    return QString::number(number).rightJustified(std::min(digits, kMaxPadding), u'0');
}

std::string bytesOf(const QString& name) {
    return platform::encodePath(name).toStdString();
}

struct Step {
    std::string old, temp, fresh;
};

// Every name in the folder, of any kind (hidden ones, folders and links too):
// a rename must not land on any of them.
bool readNames(int folder, std::unordered_set<std::string>& names) {
    const int copy = ::dup(folder);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) names.emplace(e->d_name);
    ::closedir(dir);
    return true;
}

RenumberOutcome failure(int error, const std::string& name, bool touched = false) {
    return {error, platform::decodePath(QByteArrayView(name.data(), static_cast<qsizetype>(name.size()))), touched};
}

// Plays both passes on the names alone; the first step that the file system
// would refuse is the answer.
RenumberOutcome checkPlan(int folder, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        struct stat st {};
        if (::fstatat(folder, s.old.c_str(), &st, 0) != 0) return failure(errno, s.old);
        // The same rule as a single rename: a marked file keeps its name.
        if (!(st.st_mode & S_IWUSR)) return failure(EACCES, s.old);
    }
    std::unordered_set<std::string> present;
    present.reserve(steps.size() * 2 + 16);
    if (!readNames(folder, present)) return failure(errno, ".");
    for (const Step& s : steps) {
        if (present.count(s.temp) != 0) return failure(EEXIST, s.temp);
        present.erase(s.old);
        present.insert(s.temp);
    }
    for (const Step& s : steps) {
        if (present.count(s.fresh) != 0) return failure(EEXIST, s.fresh);
        present.erase(s.temp);
        present.insert(s.fresh);
    }
    return {};
}

} // namespace

QString RenumberName(QStringView name, qint64 number) {
    const qsizetype lastDot = name.lastIndexOf(u'.');
    QString out;
    out.reserve(name.size() + kMaxPadding);
    int digits = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Digits of an extension (after the last dot) are part of its name.
        if (c >= u'0' && c <= u'9' && i < lastDot) {
            ++digits;
            continue;
        }
        if (c >= u'0' && c <= u'9' && lastDot < 0) continue;
        // Every dot gets the number for all the digits seen so far.
        if (c == u'.') out += formatNumber(number, digits);
        out += c;
    }
    return out;
}

qint64 ParseFirstNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 10) return -1;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return -1;
    const qint64 n = t.toLongLong();
    return n <= 2147483647 ? n : -1;
}

RenumberOutcome RenumberFiles(const QString& folder, const QStringList& names, qint64 first) {
    const std::string folderBytes = bytesOf(folder);
    const int dir = ::open(folderBytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return failure(errno, folderBytes);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{dir};

    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(names.size()));
    qint64 number = first;
    for (const QString& name : names) {
        std::string old = bytesOf(name);
        std::string temp = "_" + old;
        steps.push_back({std::move(old), std::move(temp), bytesOf(RenumberName(name, number++))});
    }
    if (RenumberOutcome checked = checkPlan(dir, steps); checked.error != 0) return checked;

    bool touched = false;
    for (const Step& s : steps) {
        if (const int rc = RenameNoReplaceAt(dir, s.old.c_str(), dir, s.temp.c_str()); rc != 0)
            return failure(rc, s.old, touched);
        touched = true;
    }
    for (const Step& s : steps)
        if (const int rc = RenameNoReplaceAt(dir, s.temp.c_str(), dir, s.fresh.c_str()); rc != 0)
            return failure(rc, s.temp, touched);
    // The new names reach the disk together, not one by one.
    ::fsync(dir);
    return {};
}

} // namespace telvarin::files
