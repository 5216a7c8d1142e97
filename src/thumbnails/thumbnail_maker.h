#pragma once
// Making one thumbnail: the shared cache first, then the cheapest picture that
// is large enough, decoded through the one decode path (formats/decode.h):
//
//   1. a valid cache entry of the size or a larger one;
//   2. no work for a file this program failed on in the same state before;
//   3. a JPEG's embedded EXIF thumbnail, when it covers the size asked for
//      (read from the first bytes of the file only; black bars a camera put
//      around it are cut off, and a thumbnail of other proportions is not used);
//   4. the picture decoded with a small target, so that the reader reduces as
//      it decodes (a JPEG by its DCT scaling: 1/8 for a 6000 x 4000 photo).
//
// The thumbnail keeps the picture's proportions, fits the size's square, is
// never larger than the picture, and is upright (the Orientation tag applied).
// It is stored in the cache when the cache may keep it; a picture that cannot
// be decoded is recorded as a failure there.
//
// Encrypted files (a name ending in "_") never touch the disk: no cache entry
// is read or written and no failure is recorded. Without a password they are
// Locked; with one they are deciphered in memory and, when the checksum
// matches, decoded as the viewer decodes them (the format under the
// underscore, JPEG when no reader knows it); a wrong password is Locked too.
//
// Runs on any thread; one call shares nothing with another.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "crypto/password.h"
#include "thumbnails/cache_naming.h"

namespace telvarin::formats {
class ColourStage;
}

namespace telvarin::thumbnails {

class ThumbnailCache;

struct ThumbnailJob {
    QString path;                         // the file (decodePath form, absolute)
    ThumbnailSize size = ThumbnailSize::Normal;
    crypto::Password password;            // encrypted files only; empty: none remembered
};

struct MadeThumbnail {
    enum class Status {
        Ok,           // image holds the thumbnail
        NotAPicture,  // no reader for the extension (videos, documents): nothing tried
        Failed,       // unreadable or undecodable, now or in an earlier run
        Locked,       // encrypted, and no password or the wrong one
        Cancelled,    // given up on the caller's word
    };
    enum class Source { None, Cache, Embedded, Decoded };

    Status status = Status::Failed;
    Source source = Source::None;
    // The thumbnail, ready to draw: ARGB32 premultiplied, or RGB32 when opaque.
    QImage image;
    QSize natural;  // the picture's size as shown (upright); empty when unknown
};

// What MakeThumbnail needs besides the job.
struct MakerContext {
    const ThumbnailCache* cache = nullptr;                // null: no cache at all
    const formats::ColourStage* colour = nullptr;         // null: colours as stored
    std::function<bool()> cancelled;                      // may be empty
};

MadeThumbnail MakeThumbnail(const ThumbnailJob& job, const MakerContext& context);

// The size of the thumbnail of a picture of `natural` size: the largest that
// fits a `side` x `side` square with the picture's proportions, never larger
// than the picture, at least 1 x 1.
QSize FittedSize(QSize natural, int side);

// The part of an embedded thumbnail (already upright) that shows a picture of
// `shown` size (upright): all of it when its proportions agree within a pixel;
// the middle when the rest are black bars (a 160 x 120 thumbnail of a 3:2
// photo); nothing when its proportions differ otherwise, or when that part is
// smaller than `needed` on either side.
std::optional<QRect> UsableArea(const QImage& embedded, QSize shown, QSize needed);

// How many bytes of a JPEG file's head are read for its EXIF thumbnail (an
// EXIF segment is at most 64 KiB, and the frame header follows it).
inline constexpr std::size_t kJpegHeadBytes = 128 * 1024;

} // namespace telvarin::thumbnails
