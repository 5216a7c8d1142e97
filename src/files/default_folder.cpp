#include "files/default_folder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/native_path.h"

namespace telvarin::files {
namespace {

bool makeFolder(const QString& path) {
    return ::mkdir(platform::encodePath(path).constData(), 0777) == 0;
}

// Makes `folder` and the folders above it that are missing.
void makeFolders(const QString& folder) {
    const QByteArray bytes = platform::encodePath(folder);
    for (qsizetype slash = bytes.indexOf('/', 1); slash != -1; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0777);
    ::mkdir(bytes.constData(), 0777);
}

} // namespace

CopyOutcome CopyToDefaultFolder(const QString& folder, const QString& name, const QString& folderDefault,
                                const QString& home, const Progress& progress) {
    const QString source = folder + name;
    if (folderDefault.startsWith(u'/')) {
        for (const char* prefix : {"", "x", "y", "z"}) {
            const QString target = folderDefault + QLatin1String(prefix) + name;
            if (CopyNoReplace(source, target, progress) == 0) return {CopyPlace::DefaultFolder, target};
        }
    }
    if (home.startsWith(u'/')) {
        const QString target = home + name;
        if (CopyNoReplace(source, target, progress) == 0) return {CopyPlace::HomeFolder, target};
    }
    return {};
}

QString MakeNumberedFolder(const QString& base) {
    const qsizetype slash = base.lastIndexOf(u'/');
    if (slash > 0) makeFolders(base.left(slash));
    for (const char* suffix : {"", "1", "2", "3"}) {
        const QString folder = base + QLatin1String(suffix) + u'/';
        if (makeFolder(folder)) return folder;
    }
    return {};
}

} // namespace telvarin::files
