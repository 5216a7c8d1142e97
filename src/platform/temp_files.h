#pragma once
// The temporary files of decrypted videos: their names, their creation and
// their sweep, all inside the program's private folder (runtime_paths.h).
//
// A name is the prefix (private folder + "/msidtf"), the milliseconds since
// the machine started, and the source name's extension with its dot. Files
// are created with O_EXCL and mode 0600, so a name that exists is never
// opened, followed or replaced.
//
// Pure functions and system calls; any thread.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace telvarin::platform {

// Milliseconds since the machine started, suspended time included
// (CLOCK_BOOTTIME): the tick count of the names.
std::uint64_t bootTickMs();

// The extension of the last component of `name`: from its last "." to the
// end, the dot included; empty when that component has no dot.
QString extensionOf(const QString& name);

// prefix + tick in decimal + extensionOf(source).
QString TempNameFor(const QString& prefix, const QString& source, std::uint64_t tick);

// TempNameFor with the current tick, moved on by one millisecond at a time
// while the name (after `transform`, which the caller uses to drop the "_" of
// an encrypted extension) names something already: a leftover of an earlier
// boot may hold today's tick.
QString FreeTempNameFor(const QString& prefix, const QString& source, QString (*transform)(const QString&) = nullptr);

// Creates `path` for writing: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600. The
// descriptor, or -1 with errno set.
int createPrivateFile(const QString& path);

// Deletes every file of the prefix's folder whose name begins with the
// prefix's last component (names beginning with "." are skipped), except the
// paths in `spared`. Only plain files owned by this user are deleted, and
// nothing at all when the folder is not private (checkPrivateFolder): the
// sweep never reaches another user's files. Returns whether something of
// ours is left (spared, or its deletion failed): the sweep has work next time.
bool SweepTempFiles(const QString& prefix, const QStringList& spared);

} // namespace telvarin::platform
