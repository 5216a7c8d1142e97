#pragma once
// The one way from a picture file to the pixels a consumer shows. The viewer's
// picture area, its read-ahead, the thumbnails and telvarin-info all call
// DecodePicture, so that a picture looks the same wherever it appears.
//
// The steps, always in this order:
//
//   1. the reader, chosen by extension in the registry, reads the header and
//      then decodes at the largest reduction (1/2, 1/4, 1/8 ...) that still
//      covers the size the consumer will draw, where its format allows it
//      (TGraphicExGraphic::SetReduction); others decode at full size;
//   2. orientation: the pixels are turned as the EXIF/TIFF Orientation tag says,
//      unless the request says not to or the reader's library did it already;
//   3. colour: the request's ColourStage converts from the picture's embedded
//      description to the display's (untagged pictures pass untouched).
//
// Steps 2 and 3 run on the reduced pixels, so they cost little. Everything runs
// on the calling thread; nothing is shared between calls, so decodes of
// different pictures may run on different threads at once. Nothing is written to
// disk: a deciphered picture is handed over as bytes in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "formats/colour_stage.h"
#include "formats/errors.h"
#include "formats/graphic.h"
#include "formats/limits.h"
#include "formats/picture_metadata.h"

namespace telvarin::formats {

// Where a picture's bytes come from.
struct DecodeSource {
    // The file (native bytes). Read whole unless `bytes` is given; also what
    // readers that read a file beside it (none today) are told.
    std::string path;
    // The format, as an extension without the point ("jpg", "heic"); empty: the
    // extension of `path`. An encrypted "photo.heic_" passes "heic" here.
    std::string extension;
    // The whole file in memory (the plain bytes of an encrypted picture); null:
    // read `path`.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// Thrown out of DecodePicture when the request's `cancelled` answered true.
class EDecodeCancelled : public EGraphicError {
public:
    EDecodeCancelled() : EGraphicError("Decoding cancelled.") {}
};

// A rectangle of a picture in its pixels, x to the right, y down.
struct PictureRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

struct DecodeRequest {
    // The size the consumer will draw the whole picture at, given the size it
    // shows at full scale (after orientation). An empty function or an empty
    // answer: decode at full size.
    std::function<PictureSize(PictureSize shown)> target;
    // A reduction the consumer chose itself (1, 2, 4 or 8; the reader may
    // honour less, see `scale`), used instead of `target`'s choice; 0: none.
    int reduction = 0;
    // One part of the picture only (the tiles of a zoomed view): a rectangle
    // of the picture as shown (after orientation), in its pixels at full size;
    // empty: the whole picture. The part is cut at the picture's edges, mapped
    // to the stored pixels, widened there to whole blocks of the reduction's
    // grid (which starts at the stored top left corner) for the reader, and the
    // orientation and colour steps then run on its pixels alone. Readers that can decode a part
    // (SetRegion: JPEG, TIFF, PNG) never decode the rest; for the others the
    // part is cut out of the whole decode.
    PictureRect region;
    // An index BuildSeekIndex made of the same bytes: a part's decode then
    // starts near the part (JPEG). Null: none; a reader ignores one it did not make.
    std::shared_ptr<const SeekIndex> seekIndex;
    // Turn the picture upright as its Orientation tag says.
    bool applyOrientation = true;
    // The colour step; NoColourManagement() converts nothing. Must outlive the call.
    const ColourStage* colour = &NoColourManagement();
    Limits limits = DefaultLimits();
    // Polled between rows (through the reader's progress): true ends the decode
    // with EDecodeCancelled. May be empty.
    std::function<bool()> cancelled;
    // The reader's progress, on the calling thread. May be empty.
    ProgressHandler progress;
};

struct DecodedPicture {
    // The pixels as shown: turned upright when the request asked for it, in the
    // display's colours, at `shown` / `scale` (each side rounded up).
    Bitmap bitmap;
    // The picture's full size as shown (after orientation), pixels.
    PictureSize shown;
    // The reduction the reader decoded at: 1 (full size), 2, 4 or 8.
    int scale = 1;
    // The orientation step applied to the pixels (TopLeft when none was needed,
    // the request said not to, or the library did it: see metadata).
    Orientation applied = Orientation::TopLeft;
    // Whether the colour step changed the pixels.
    bool colourConverted = false;
    // What the reader found besides the pixels (EXIF, orientation, colour).
    PictureMetadata metadata;
    // The file's bytes as decoded (the EXIF listing and the JPEG save path read
    // them), shared, not copied.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // The reader's short name ("JPEG", "PNG", ...).
    std::string format;
    // The part the bitmap holds, as shown, in full-size units: the request's
    // region as widened, or the whole picture. Bitmap pixel (i, j) is pixel
    // (region.x / scale + i, region.y / scale + j) of the whole picture decoded
    // at the same scale, and the part covers what was asked for. Where a turn
    // flipped a side that is not a multiple of the scale, the reduced blocks
    // of that side sit on the stored grid, so region's edges there stand up to
    // scale - 1 pixels from the pixels the blocks hold.
    PictureRect region;
};

// A reader that reads a large file a piece at a time (TIFF) does so for a file
// above this size given by path alone: such a file is never held whole, and
// DecodedPicture::bytes stays null. Smaller files are read whole.
inline constexpr uint64_t kReadInPiecesAbove = uint64_t(64) << 20;

// Decodes a picture as described above. Throws EInvalidGraphic "Unknown picture
// file extension (.%s)" for an unregistered extension, the reader's own errors,
// EPictureTooLarge beyond the request's limits, EDecodeCancelled when cancelled.
DecodedPicture DecodePicture(const DecodeSource& source, const DecodeRequest& request = {});

// Reads the picture's bytes (`source.bytes`, else the file) once and makes
// the index its reader's part decodes can start from (DecodeRequest::seekIndex);
// null when its format needs none, the picture cannot have one, or `cancelled`
// (may be empty) answered true. Throws as DecodePicture for an unregistered
// extension or an unreadable file.
std::shared_ptr<const SeekIndex> BuildSeekIndex(const DecodeSource& source, const std::function<bool()>& cancelled = {});

// The largest reduction among 8, 4 and 2 whose result of `shown` is at least
// `target` on both sides, else 1; 1 for an empty target.
int ReductionCovering(PictureSize shown, PictureSize target);

} // namespace telvarin::formats
