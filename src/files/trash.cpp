#include "files/trash.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_transfer.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace telvarin::files {
namespace {

// Names tried in a trash before giving up (every one taken).
constexpr int kMaxTrashNames = 10000;

QByteArray bytesOf(const QString& path) {
    return platform::encodePath(path);
}

bool isFolderAt(const QByteArray& path, struct stat* out = nullptr) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (out) *out = st;
    return true;
}

// Creates `path` and its missing parents (mode 0700 for what is created).
bool makeFolders(const QByteArray& path) {
    if (isFolderAt(path)) return true;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolders(path.left(slash))) return false;
    return ::mkdir(path.constData(), 0700) == 0 || (errno == EEXIST && isFolderAt(path));
}

// files/ and info/ inside a trash folder, created when missing.
bool prepareTrash(const QByteArray& trash) {
    for (const char* sub : {"/files", "/info"}) {
        const QByteArray p = trash + sub;
        if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// A per-user trash folder of a volume, made private when missing and used
// only when it is the user's own private folder.
bool usablePrivateTrash(const QByteArray& path, uid_t uid) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    return !platform::checkPrivateFolder(platform::decodePath(path), uid) && prepareTrash(path);
}

// The top folder of the mount holding `folder` (canonical): the highest
// ancestor on the same device.
QByteArray topFolderOf(const QByteArray& folder, dev_t device) {
    QByteArray top = folder;
    while (top != "/") {
        qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat st {};
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device) break;
        top = parent;
    }
    return top;
}

QByteArray canonicalFolder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    char buf[PATH_MAX];
    if (::realpath(folder.constData(), buf) == nullptr) return {};
    return QByteArray(buf);
}

} // namespace

TrashOwner TrashOwner::current() {
    TrashOwner o;
    o.uid = ::getuid();
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules say.
    if (xdg.startsWith('/')) o.dataHome = platform::decodePath(xdg);
    else o.dataHome = platform::decodePath(qgetenv("HOME")) + QStringLiteral("/.local/share");
    while (o.dataHome.size() > 1 && o.dataHome.endsWith(u'/')) o.dataHome.chop(1);
    return o;
}

QString TrashFolderFor(const QString& path, const TrashOwner& owner, QString* topFolder) {
    if (topFolder) topFolder->clear();
    struct stat file {};
    if (::lstat(bytesOf(path).constData(), &file) != 0) return {};

    // The home trash, when the file lives on its file system.
    const QByteArray home = bytesOf(owner.dataHome) + "/Trash";
    struct stat homeFiles {};
    if (makeFolders(home) && prepareTrash(home) && isFolderAt(home + "/files", &homeFiles) &&
        homeFiles.st_dev == file.st_dev)
        return platform::decodePath(home);

    // Else the trash of the file's own volume.
    const QByteArray folder = canonicalFolder(bytesOf(path));
    if (folder.isEmpty()) return {};
    const QByteArray top = topFolderOf(folder, file.st_dev);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(static_cast<qulonglong>(owner.uid));
    QByteArray trash;
    struct stat shared {};
    const QByteArray sharedPath = base + "/.Trash";
    if (::lstat(sharedPath.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) &&
        usablePrivateTrash(sharedPath + '/' + uid, owner.uid))
        trash = sharedPath + '/' + uid;
    else if (usablePrivateTrash(base + "/.Trash-" + uid, owner.uid))
        trash = base + "/.Trash-" + uid;
    else
        return {};
    if (topFolder) *topFolder = platform::decodePath(top);
    return platform::decodePath(trash);
}

QByteArray PercentEncodedPath(const QByteArray& path) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '.' || u == '_' || u == '~' || u == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

QByteArray TrashInfoText(const QByteArray& pathBytes, const QDateTime& when) {
    return "[Trash Info]\nPath=" + PercentEncodedPath(pathBytes) +
           "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
}

QString TrashCandidateName(const QString& name, int n) {
    if (n <= 1) return name;
    const qsizetype dot = name.indexOf(u'.', 1);  // a leading dot is part of the name
    const QString number = QStringLiteral(".") + QString::number(n);
    return dot < 0 ? name + number : name.left(dot) + number + name.mid(dot);
}

TrashResult MoveToTrash(const QString& path, const TrashOwner& owner, const QString& originalPath) {
    TrashResult r;
    const QByteArray bytes = bytesOf(path);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
        r.failure = TrashFailure::NotAFile;
        return r;
    }
    if (platform::isMarkedReadOnly(path)) {
        r.failure = TrashFailure::Marked;
        return r;
    }
    QString top;
    r.trashFolder = TrashFolderFor(path, owner, &top);
    if (r.trashFolder.isEmpty()) {
        r.failure = TrashFailure::NoTrash;
        return r;
    }

    // The Path value: absolute in the home trash, relative to the volume's
    // top folder in its own trash.
    const QByteArray recorded = originalPath.isEmpty() ? bytes : bytesOf(originalPath);
    const QByteArray name = recorded.mid(recorded.lastIndexOf('/') + 1);
    const QByteArray original = canonicalFolder(bytes) + '/' + name;
    QByteArray infoPath = original;
    if (!top.isEmpty()) {
        const QByteArray topBytes = bytesOf(top);
        infoPath = topBytes == "/" ? original.mid(1) : original.mid(topBytes.size() + 1);
    }
    const QByteArray info = TrashInfoText(infoPath, QDateTime::currentDateTime());

    const QByteArray trash = bytesOf(r.trashFolder);
    const QString plainName = platform::decodePath(name);
    for (int n = 1; n <= kMaxTrashNames; ++n) {
        const QByteArray candidate = bytesOf(TrashCandidateName(plainName, n));
        const QByteArray infoFile = trash + "/info/" + candidate + ".trashinfo";
        const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            r.failure = TrashFailure::Failed;
            r.error = errno;
            return r;
        }
        const bool written = ::write(fd, info.constData(), static_cast<size_t>(info.size())) == info.size();
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoFile.constData());
            r.failure = TrashFailure::Failed;
            r.error = writeError ? writeError : EIO;
            return r;
        }
        const int moved = RenameNoReplace(path, platform::decodePath(trash + "/files/" + candidate));
        if (moved == 0) {
            r.trashedName = platform::decodePath(candidate);
            return r;
        }
        ::unlink(infoFile.constData());
        if (moved != EEXIST) {
            r.failure = TrashFailure::Failed;
            r.error = moved;
            return r;
        }
    }
    r.failure = TrashFailure::Failed;
    r.error = EEXIST;
    return r;
}

} // namespace telvarin::files
