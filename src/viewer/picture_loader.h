#pragma once
// Reading and decoding a picture for the picture area, plain or encrypted,
// at the smallest scale that still covers the size it will be drawn at.
//
// A JPEG (a plain file the registry gives to the JPEG reader, or the plain
// bytes of any encrypted picture) is read once into memory; its header gives
// the natural size, the caller's `target` turns that into the drawn size, and
// libjpeg-turbo decodes at 1/8, 1/4, 1/2 or full scale, the smallest that
// covers it: a 24-megapixel photo fitted to a window costs an eighth-scale
// decode. Other formats decode at their natural size. Nothing plain is ever
// written to disk: an encrypted file is deciphered in memory.
//
// The pixels stay in the decoder's buffer: the QImage wraps it (RGB888,
// Indexed8 or RGBA8888) without a copy.
//
// Every function may run on any thread; nothing is shared between calls.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crypto/password.h"
#include "formats/bitmap.h"

namespace telvarin::formats {
class ColourStage;
class SeekIndex;
}

namespace telvarin::viewer {

// What identifies one state of a file: a changed file is read again.
struct FileStamp {
    qint64 size = -1;       // bytes; -1: no such file
    qint64 mtimeNs = 0;     // modification time, nanoseconds
    quint64 inode = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const QString& path);

// How a picture is shown besides its size: turned upright as its Orientation
// tag says, and converted to the display's colours by `colour` (null: shown as
// stored). The settings "Orientar según EXIF" and "Gestión de color" decide
// it; a decode made for another look is never reused.
struct PictureLook {
    bool applyOrientation = true;
    const formats::ColourStage* colour = nullptr;  // outlives every decode
    friend bool operator==(const PictureLook&, const PictureLook&) = default;
};

struct LoadRequest {
    QString path;                 // the file (decodePath form)
    PictureLook look;
    bool encrypted = false;       // decipher with `password`, then decode as JPEG
    crypto::Password password;
    // The size the picture will be drawn at, from its natural size; an empty
    // function, or an empty answer: decode at full size.
    std::function<QSize(QSize natural)> target;
    // Polled while decoding: true ends the decode (failure Cancelled). May be empty.
    std::function<bool()> cancelled;
    // A region of the picture (its own pixels, as shown) decoded alone, at
    // 1/reduction of its size (1, 2, 4 or 8); empty: the whole picture, at the
    // reduction `target` asks for.
    QRect region;
    int reduction = 1;
    // The file's bytes (deciphered for an encrypted one) when they are in
    // memory already, as a tile of the picture shown has them; null: read.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // An index of those bytes (formats::BuildSeekIndex) for a region's decode
    // to start near the region; null: none.
    std::shared_ptr<const formats::SeekIndex> seekIndex;
    // Make that index of `bytes` instead of decoding (LoadedPicture::seekIndex;
    // ok when there is one): a huge picture's tiles wait for nobody's rows.
    bool indexOnly = false;
    // Largest sum of the buffers of this decode, bytes; 0: the readers' own limit.
    quint64 maxDecodeBytes = 0;
};

// Why a picture could not be shown; each has its words on the status line.
enum class LoadFailure {
    None,
    UnknownFormat,  // no reader for the name's extension
    Damaged,        // a reader rejected the data, or the data is cut or broken
    TooLarge,       // over the limits of formats/limits.h
    WrongPassword,  // the checksums differ: nothing decoded
    Unreadable,     // missing, not a regular file, a read error
    Cancelled,      // no longer wanted: never shown
};

struct LoadedPicture {
    enum class Status {
        Ok,             // image holds the picture
        WrongPassword,  // the checksums differ: nothing decoded
        Failed,         // no reader, unreadable, damaged: nothing decoded
    };
    Status status = Status::Failed;
    LoadFailure failure = LoadFailure::Damaged;  // None when ok
    QImage image;           // the pixels, natural size / scale
    // The picture's full size as shown (upright when the look turns it), pixels;
    // 0 x 0 when nothing was decoded.
    QSize natural{0, 0};
    int scale = 1;          // the decode's denominator (1, 2, 4, 8)
    PictureLook look;       // what the decode was asked for
    FileStamp stamp;        // the file as it was read
    // Encrypted files: what the trailer said.
    std::string description;  // Windows-1252
    bool noDecrypt = false;
    // JPEG: the compressed bytes (EXIF is read from them), shared, not copied.
    std::shared_ptr<const std::vector<uint8_t>> jpeg;
    // Other formats: the EXIF block their container carries (TIFF structure,
    // formats::PictureMetadata::exif), null when none. The EXIF listing reads
    // it where a JPEG's is read from `jpeg`; editing never does.
    std::shared_ptr<const std::vector<uint8_t>> exif;
    // Animated pictures: the frames in one play (1 for a still picture), and,
    // when there are several, the file's bytes (for an encrypted one,
    // deciphered in memory) and its format's extension, from which the
    // animation plays; `image` is its first frame.
    std::uint32_t frameCount = 1;
    std::shared_ptr<const std::vector<uint8_t>> animation;
    std::string extension;
    // The bytes decoded (plain), shared, for the tiles of a large picture;
    // null when the reader read the file by itself.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    QRect region;           // the region decoded (picture pixels); empty: the whole picture
    std::shared_ptr<const formats::SeekIndex> seekIndex;  // what an indexOnly request made
    QString error;          // why it failed (for diagnostics; never shown)

    bool ok() const { return status == Status::Ok; }
    // Whether the decode has every pixel a `drawn`-sized view needs.
    bool covers(QSize drawn) const;
};

LoadedPicture LoadPicture(const LoadRequest& request);

// The pixels of a decoded bitmap as a QImage that owns the bitmap (RGB888,
// Indexed8 with its palette, or RGBA8888): no copy. Null for an empty bitmap.
QImage WrapBitmap(formats::Bitmap&& bitmap);

} // namespace telvarin::viewer
