#pragma once
// Renames, copies, moves and deletes of the user's files, none of which ever
// replaces an existing name.
//
// A Linux rename() silently replaces a file of the new name; here every
// rename uses renameat2(RENAME_NOREPLACE) (or, where a file system lacks the
// flag, a hard link, which also fails on a taken name), so the file system
// itself decides "free or taken" in the same step as the rename.
//
// A copy is written under a hidden temporary name beside its target, flushed,
// and given its name only if that name is still free. So a full disk, a
// killed program or a name taken meanwhile never leaves a truncated file that
// looks like the picture, and never replaces one.
//
// Marks follow the viewer's rule (platform/file_attributes.h): a file whose
// owner may not write it, or whose mode cannot be read, is marked; renaming
// and deleting it are refused.
//
// Results are 0 or the errno value of what failed. Paths are decoded file
// names (platform/native_path.h). Any thread; no shared state.

#include <QString>

#include <functional>

namespace telvarin::files {

// Bytes done and total of a long copy; called after each chunk.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Renames `from` to `to` unless something, of any kind, has the name `to`
// (EEXIST). Refuses nothing else: marks are the callers' business.
int RenameNoReplace(const QString& from, const QString& to);

// The same, names relative to open folders (file descriptors).
int RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);

// Renames an entry of the list (a file or a folder) unless it is marked
// (EACCES) or `to` is taken (EEXIST).
int RenameEntry(const QString& from, const QString& to);

// Copies the regular file `from` to the new name `to`, crash-safely as above
// (fileops::CopyToNewName, which lists its errors). The copy keeps the
// source's permission bits and modification time; on any failure nothing is
// left at `to` and no temporary file remains.
int CopyNoReplace(const QString& from, const QString& to, const Progress& progress = {});

// Whether a move takes a marked source.
enum class MarkedSource { Refuse, Allow };

// Moves `from` to the free name `to`. Within a file system this is one
// rename. Across file systems a file is copied as CopyNoReplace does, the copy
// checked complete, and only then is the source removed; if the source cannot
// be removed the copy is removed again. A failure at any point leaves the
// source where it was and `to` as it was. Folders move only within a file
// system (EXDEV otherwise). A marked source gives EACCES unless allowed.
int MoveNoReplace(const QString& from, const QString& to, MarkedSource marked, const Progress& progress = {});

// Deletes a file permanently. Refuses a marked file (EACCES) and a folder
// (EISDIR).
int DeleteFile(const QString& path);

// The system's own message for an errno value, in the user's language where
// the system has it.
QString SystemMessage(int errnoValue);

} // namespace telvarin::files
