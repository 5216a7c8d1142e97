#include "platform/removable_media.h"

#include <QFile>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

QByteArray readSmall(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024 * 16) : QByteArray();
}

// mountinfo escapes blanks and the like as \ooo.
QByteArray unescapeMountField(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

bool IsRemovableMount(const QString& fsType, const QString& device, const QString& sysRoot) {
    static const char* const kNetworkOrOptical[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "iso9660", "udf"};
    for (const char* t : kNetworkOrOptical)
        if (fsType == QLatin1String(t)) return true;
    if (fsType.startsWith(QLatin1String("fuse"))) return true;  // fuse.sshfs, fuseblk of a stick...
    if (!device.startsWith(QLatin1String("/dev/"))) return false;
    // The partition's disk: sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
    QString name = device.mid(5);
    const QString partitionOf = sysRoot + QStringLiteral("/class/block/") + name + QStringLiteral("/partition");
    if (QFile::exists(partitionOf)) {
        // The parent folder of the partition in sysfs is its disk.
        const QString link = QFile::symLinkTarget(sysRoot + QStringLiteral("/class/block/") + name);
        const QStringList parts = link.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() >= 2) name = parts[parts.size() - 2];
    }
    return readSmall(sysRoot + QStringLiteral("/block/") + name + QStringLiteral("/removable")).trimmed() == "1";
}

bool IsRemovableMedia(const QString& path) {
    const QByteArray file = encodePath(path);
    QByteArray bestMount;
    QString bestType, bestDevice;
    for (const QByteArray& line : readSmall(QStringLiteral("/proc/self/mountinfo")).split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 0 || dash + 2 >= f.size()) continue;
        const QByteArray mount = unescapeMountField(f[4]);
        const bool holds = file == mount || file.startsWith(mount.endsWith('/') ? mount : mount + '/');
        if (!holds || mount.size() < bestMount.size()) continue;
        bestMount = mount;
        bestType = QString::fromUtf8(f[dash + 1]);
        bestDevice = decodePath(unescapeMountField(f[dash + 2]));
    }
    if (bestMount.isEmpty()) return false;
    return IsRemovableMount(bestType, bestDevice);
}

} // namespace telvarin::platform
