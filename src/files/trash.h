#pragma once
// The desktop's trash (the freedesktop.org trash specification), so that a
// file deleted with Delete can be restored from any file manager.
//
// A file on the same file system as the user's data folder goes to the home
// trash, $XDG_DATA_HOME/Trash (default ~/.local/share/Trash). A file on
// another file system goes to that volume's trash, below the top folder of
// its mount ($topdir): $topdir/.Trash/$uid when $topdir/.Trash is a real
// folder with the sticky bit (an administrator's shared trash), else
// $topdir/.Trash-$uid, created (mode 0700) when missing; a folder found there
// that is not the user's own private folder is never used. Files are never
// copied between file systems: a volume without a usable trash is reported
// (TrashFailure::NoTrash) and the caller offers the permanent delete.
//
// Trashing a file: first its info file info/<name>.trashinfo is created with
// O_EXCL, which reserves <name> (the file's own name, else "<stem>.2<ext>",
// "<stem>.3<ext>"...), then the file is renamed to files/<name> without
// replacing anything; a failed rename removes the info file again. The info
// file holds
//
//   [Trash Info]
//   Path=<the original path, bytes percent-encoded as in URLs>
//   DeletionDate=<local time, YYYY-MM-DDThh:mm:ss>
//
// with an absolute Path in the home trash and a Path relative to $topdir in a
// volume's trash.
//
// Marks (platform/file_attributes.h) refuse a trashing as they refuse a
// delete. Paths are decoded file names (platform/native_path.h). Any thread.

#include <QDateTime>
#include <QString>

#include <sys/types.h>

namespace telvarin::files {

// Where the home trash lives and whose trash it is.
struct TrashOwner {
    QString dataHome;  // $XDG_DATA_HOME, else ~/.local/share; no trailing "/"
    uid_t uid = 0;

    // The running user's.
    static TrashOwner current();
};

enum class TrashFailure {
    None,
    Marked,    // the file carries the read-only mark
    NotAFile,  // a folder, or nothing at that path
    NoTrash,   // no usable trash on the file's file system
    Failed,    // a system call failed (TrashResult::error)
};

struct TrashResult {
    TrashFailure failure = TrashFailure::None;
    int error = 0;        // errno for Failed
    QString trashFolder;  // the trash used (the folder holding files/ and info/)
    QString trashedName;  // the file's name in files/ and (+ ".trashinfo") in info/
};

// Moves the file `path` (absolute) to its trash. `originalPath`, when given,
// is recorded as where the file came from and names it in the trash: an
// edit's backup beside a picture goes to the trash as the picture it was
// (restoring it puts the old picture back under its name). It must lie in
// the same folder as `path`.
TrashResult MoveToTrash(const QString& path, const TrashOwner& owner, const QString& originalPath = {});

// The trash folder a file at `path` goes to (created as the freedesktop trash
// rules say when missing), or empty when its file system has no usable trash.
// `topFolder` receives the folder Path is written relative to (empty: Path
// is absolute, the home trash).
QString TrashFolderFor(const QString& path, const TrashOwner& owner, QString* topFolder = nullptr);

// The bytes of a path percent-encoded as a .trashinfo Path wants: letters,
// digits, "-", ".", "_", "~" and "/" as they are, every other byte as "%XX".
QByteArray PercentEncodedPath(const QByteArray& path);

// The info file's text for a file whose Path value is `pathBytes` (absolute,
// or relative to the volume's top folder), deleted at `when` (local time).
QByteArray TrashInfoText(const QByteArray& pathBytes, const QDateTime& when);

// The n-th name tried for `name` in the trash: the name itself for n = 1,
// else the number before the extension ("foto.jpg" -> "foto.2.jpg", "a.jpg_"
// -> "a.2.jpg_", "README" -> "README.2").
QString TrashCandidateName(const QString& name, int n);

} // namespace telvarin::files
