#pragma once
// The JPEG side of an edit: the new compressed picture for a transform of a
// JPEG, lossless where the picture's blocks allow it.
//
// Lossless rule: a rotation or flip whose blocks stay whole (TurboJPEG's
// "perfect" transform: no partial block at an edge that the transform would
// move, e.g. a height that is a whole number of blocks for a clockwise turn)
// is done on the compressed data, so the picture loses nothing and its pixels
// are those jpegtran gives. Every other rotation or flip, and every shrink,
// decodes the picture at full size, transforms the pixels and encodes them
// as a baseline colour JPEG at quality 90 (4:2:0, the standard tables).
// Either way the result holds no metadata: the save carries the old file's
// over (save_picture.h).
//
// Orientation: a turn or mirror of a picture shown upright by its EXIF
// Orientation tag ("Orientar según EXIF") is combined with the tag's own turn
// into one transform of the stored pixels, so that the result is upright as
// the user saw it, turned as asked, and needs the tag no more (the save then
// sets it to 1). The shrink keeps the stored orientation (and the tag).
//
// Plain C++ on libjpeg-turbo; any thread, nothing shared between calls.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "editing/transform.h"
#include "formats/picture_metadata.h"

namespace telvarin::editing {

// The quality of every re-encoded picture.
inline constexpr int kSaveQuality = 90;

// Data that does not decode as JPEG, or an encoder failure.
class JpegEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lossless transform, or nothing when the picture's blocks do not allow
// it (or the data cannot be transformed at all). The shrink is never lossless.
std::optional<std::vector<std::uint8_t>> LosslessTransform(std::span<const std::uint8_t> jpeg, TransformKind kind);

// The picture at its natural size, 24-bit RGB, decoded as the viewer decodes
// it, turned as `shown` says. Throws JpegEditError (or PictureTooLarge, or
// formats' EPictureTooLarge for the turn) when it cannot.
RgbImage DecodeFullSize(std::span<const std::uint8_t> jpeg,
                        formats::Orientation shown = formats::Orientation::TopLeft);

// A baseline colour JPEG of the pixels at `quality`. Throws JpegEditError.
std::vector<std::uint8_t> EncodeJpeg(const RgbView& pixels, int quality = kSaveQuality);

// The same of a picture whose rows are made as the encoder asks for them:
// `fill(first, count, rows, stride)` writes rows [first, first + count), each
// size.width x 3 bytes, `stride` apart. An exception from `fill` ends the
// encoding and is passed on.
using RowFiller = std::function<void(std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride)>;
std::vector<std::uint8_t> EncodeJpeg(PictureSize size, const RowFiller& fill, int quality = kSaveQuality);

struct EditedJpeg {
    std::vector<std::uint8_t> bytes;  // a whole JPEG, without metadata
    PictureSize size;                 // its pixel size
    bool lossless = false;            // made on the compressed data
    // The pixels were turned as the tag said: the saved file's tag must say 1.
    bool upright = false;
};

enum class Lossless { WhereBlocksAllow, Never };

// The orientation the picture's EXIF block gives (TopLeft when it has none or
// the data is not JPEG), as the viewer reads it.
formats::Orientation JpegOrientation(std::span<const std::uint8_t> jpeg);

// The one transform of the stored pixels that shows them as `shown` says and
// then applies `kind` (a turn or a mirror, not the shrink), named as the
// orientation a tag would give for it.
formats::Orientation Combined(formats::Orientation shown, TransformKind kind);

// The transformed picture as JPEG: lossless when `lossless` allows it and the
// blocks do, otherwise decoded, transformed and re-encoded. `shown`: how the
// stored pixels are shown (the Orientation tag applied); a turn or mirror is
// then made of what is shown, and `upright` in the result says so.
EditedJpeg TransformJpeg(std::span<const std::uint8_t> jpeg, TransformKind kind, std::uint32_t shrinkTo,
                         Lossless lossless = Lossless::WhereBlocksAllow,
                         formats::Orientation shown = formats::Orientation::TopLeft);

} // namespace telvarin::editing
