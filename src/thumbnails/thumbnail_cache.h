#pragma once
// The desktop's shared thumbnail cache, read and written as the freedesktop
// thumbnail convention says, so that a folder the file manager has seen shows
// at once here, and the other way round.
//
//   <root>/normal/<md5>.png      entries of at most 128 x 128 pixels
//   <root>/large/<md5>.png       256 x 256
//   <root>/x-large/<md5>.png     512 x 512
//   <root>/fail/telvarin-<version>/<md5>.png   pictures this program failed on
//
// <md5> names the picture's file URI (cache_naming.h). An entry is a PNG whose
// tEXt keys say which file it shows and in which state: Thumb::URI (the URI),
// Thumb::MTime (the file's modification time, whole seconds since the epoch)
// and Thumb::Size (its size in bytes); Thumb::Image::Width and ::Height (the
// picture's own size) and Software are added for other readers. An entry
// whose URI differs, whose MTime differs, or whose Size is given and differs
// is stale: it is not used, and the next entry made replaces it.
//
// Writing: folders are made with mode 0700, each entry is written to a
// temporary name in its folder with mode 0600 and renamed over the old one,
// so a reader (this program or another) sees the old entry or the new one,
// never half of one. Nothing is ever written for an encrypted file (a name
// ending in "_"), for a file inside the cache itself, or inside one of the
// private folders the cache is given (the run-time and temporary folders):
// MayWrite says so, and Store and RecordFailure refuse.
//
// Thread: every member may run on any thread at once; the cache holds no
// mutable state (the file system's rename is what orders writers).

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

#include "thumbnails/cache_naming.h"

namespace telvarin::thumbnails {

// The state of a picture file an entry is checked against.
struct FileState {
    qint64 mtime = 0;  // modification time, whole seconds since the epoch
    qint64 size = 0;   // bytes
    friend bool operator==(const FileState&, const FileState&) = default;
};

// The state of the file at `path` (decodePath form), or nothing when it
// cannot be read (missing, no permission, not a regular file).
std::optional<FileState> StateOf(const QString& path);

// The largest picture an entry may hold on a side; larger files in the cache
// are not read.
inline constexpr int kMaxEntrySide = 1024;

struct CacheConfig {
    QString root;                // the cache folder, e.g. DefaultCacheRoot()
    QString program;             // names the failure folder: "telvarin-<version>"
    QStringList privateFolders;  // never write for files inside these (absolute)
};

// The folders no entry is written for: the run-time folder
// ($XDG_RUNTIME_DIR), the temporary folder ($TMPDIR), /tmp and /var/tmp.
QStringList DefaultPrivateFolders();

class ThumbnailCache {
public:
    explicit ThumbnailCache(CacheConfig config);

    const CacheConfig& config() const { return config_; }

    // Where the entry of `path` of one size lives (whether or not it exists).
    QString EntryPath(const QString& path, ThumbnailSize size) const;
    QString FailurePath(const QString& path) const;

    // The picture of a valid entry for the file in `state`: of `size`, else of
    // a larger size (the caller scales it down). Nothing when there is none,
    // when it is stale, or when it cannot be read.
    std::optional<QImage> Find(const QString& path, const FileState& state, ThumbnailSize size) const;

    // Whether this program failed on the file in this very state before.
    bool HasFailure(const QString& path, const FileState& state) const;

    // Whether an entry may be written for `path` at all (see above).
    bool MayWrite(const QString& path) const;

    // Writes the entry for the file in `state`. `natural` is the picture's own
    // size (Thumb::Image::Width/Height; empty: not written). False, with the
    // reason in *error when given, when it may not or could not be written;
    // nothing is left behind then.
    bool Store(const QString& path, const FileState& state, ThumbnailSize size, const QImage& thumbnail,
               QSize natural = {}, QString* error = nullptr) const;

    // Records that no thumbnail could be made of the file in `state`.
    bool RecordFailure(const QString& path, const FileState& state, QString* error = nullptr) const;

private:
    bool write(const QString& folder, const QString& name, const QByteArray& png, QString* error) const;

    CacheConfig config_;
    QStringList refusedFolders_;  // canonical forms of privateFolders and the root
};

} // namespace telvarin::thumbnails
