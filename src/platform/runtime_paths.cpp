#include "platform/runtime_paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace telvarin::platform {
namespace {

bool hasRuntimeDir() {
    return !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
}

} // namespace

QString runtimeFolder() {
    if (hasRuntimeDir()) {
        QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
        return dir;
    }
    return QDir::tempPath();
}

QString runtimeObjectPath(const QString& name) {
    if (hasRuntimeDir()) return runtimeFolder() + QLatin1Char('/') + name;
    return runtimeFolder() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid());
}

QString privateTempFolder() {
    if (hasRuntimeDir()) return runtimeFolder() + QStringLiteral("/telvarin");
    return runtimeFolder() + QStringLiteral("/telvarin-") + QString::number(::getuid());
}

QString ownProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
    // /proc not mounted: the best the toolkit knows.
    return QCoreApplication::applicationFilePath();
}

} // namespace telvarin::platform
