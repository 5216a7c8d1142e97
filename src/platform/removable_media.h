#pragma once
// Whether a file lies on removable, optical or network media: a program that
// runs from there is copied to the user's own folder when it is installed,
// so that the installation outlives the medium.
//
// The file's mount is the longest mount point of /proc/self/mountinfo that
// holds it. It counts as removable when its file system is a network or
// optical one (nfs, cifs, smb3, sshfs and other fuse systems, iso9660, udf),
// or when it is a block device whose disk says so in
// /sys/block/<disk>/removable. Anything that cannot be told counts as fixed.

#include <QString>

namespace telvarin::platform {

bool IsRemovableMedia(const QString& path);

// The decision on a mount already found (for tests): its file system type and
// its source device ("/dev/sdb1"), with the sysfs root to read.
bool IsRemovableMount(const QString& fsType, const QString& device, const QString& sysRoot = QStringLiteral("/sys"));

} // namespace telvarin::platform
