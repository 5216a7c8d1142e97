#include "formats/decode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "formats/orientation.h"
#include "formats/reduce.h"
#include "formats/registry.h"
#include "formats/stream.h"

namespace telvarin::formats {

int ReductionCovering(PictureSize shown, PictureSize target)
{
    if (target.empty()) return 1;
    for (uint32_t d : {8u, 4u, 2u}) {
        const uint64_t w = (uint64_t(shown.width) + d - 1) / d, h = (uint64_t(shown.height) + d - 1) / d;
        if (w >= target.width && h >= target.height) return int(d);
    }
    return 1;
}

namespace {

PictureSize Shown(uint32_t width, uint32_t height, Orientation orientation)
{
    return SwapsSides(orientation) ? PictureSize{height, width} : PictureSize{width, height};
}

// The orientation step the decode is to apply, from what the reader found.
Orientation StepFor(const PictureMetadata& metadata, const DecodeRequest& request)
{
    if (!request.applyOrientation || metadata.orientationApplied) return Orientation::TopLeft;
    return metadata.orientation;
}

} // namespace

namespace {

// The orientation that undoes `o` (the turns by a quarter swap; the rest undo
// themselves).
Orientation Inverse(Orientation o)
{
    if (o == Orientation::RightTop) return Orientation::LeftBottom;
    if (o == Orientation::LeftBottom) return Orientation::RightTop;
    return o;
}

// A part of the shown picture on the reduction's grid. The reduced pixels
// sit on the stored picture's grid (blocks of d x d from the stored top left
// corner, the last ones cut at its edges); turned, that is the shown picture's
// grid only where no side that is not a multiple of d was flipped. So the part
// is widened to whole blocks of the stored grid, and given back as the same
// blocks of the whole reduced picture as shown: `shown.x / d` is the column
// of the whole reduced decode that holds the bitmap's first column.
struct GridPart {
    Rect stored;        // the stored pixels to decode, edges on the grid or the picture's edges
    PictureRect shown;  // the blocks as shown, in full-size units, cut at the picture's edges
};

GridPart OnTheGrid(const PictureRect& asked, PictureSize stored, Orientation step, uint32_t d)
{
    const PictureSize shown = Shown(stored.width, stored.height, step);
    GridPart out;
    if (asked.empty() || asked.x >= shown.width || asked.y >= shown.height) return out;
    const uint32_t askedRight = uint32_t(std::min<uint64_t>(shown.width, uint64_t(asked.x) + asked.width));
    const uint32_t askedBottom = uint32_t(std::min<uint64_t>(shown.height, uint64_t(asked.y) + asked.height));
    // The asked corners in the stored picture.
    const Orientation back = Inverse(step);
    const PixelPosition a = OrientedPosition(asked.x, asked.y, shown.width, shown.height, back);
    const PixelPosition b = OrientedPosition(askedRight - 1, askedBottom - 1, shown.width, shown.height, back);
    // Widened to whole blocks of the stored grid.
    const uint32_t columns = ReducedLength(stored.width, d), rows = ReducedLength(stored.height, d);
    const uint32_t c0 = std::min(a.x, b.x) / d, c1 = std::max(a.x, b.x) / d + 1;
    const uint32_t r0 = std::min(a.y, b.y) / d, r1 = std::max(a.y, b.y) / d + 1;
    out.stored = {int32_t(c0 * d), int32_t(r0 * d), int32_t(std::min<uint64_t>(uint64_t(c1) * d, stored.width)),
                  int32_t(std::min<uint64_t>(uint64_t(r1) * d, stored.height))};
    // The same blocks in the whole reduced picture as shown.
    const PixelPosition p = OrientedPosition(c0, r0, columns, rows, step);
    const PixelPosition q = OrientedPosition(c1 - 1, r1 - 1, columns, rows, step);
    const uint64_t x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x) + 1;
    const uint64_t y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y) + 1;
    out.shown = {uint32_t(x0 * d), uint32_t(y0 * d), uint32_t(std::min<uint64_t>(x1 * d, shown.width) - x0 * d),
                 uint32_t(std::min<uint64_t>(y1 * d, shown.height) - y0 * d)};
    return out;
}

// The pixels of `from` inside `r` (reduced pixels), a new bitmap.
Bitmap Cut(const Bitmap& from, uint32_t x, uint32_t y, uint32_t w, uint32_t h, AllocationBudget& budget)
{
    x = std::min(x, from.width());
    y = std::min(y, from.height());
    w = std::min(w, from.width() - x);
    h = std::min(h, from.height() - y);
    Bitmap out;
    out.Allocate(w, h, from.format(), budget);
    out.palette() = from.palette();
    const size_t bpp = BytesPerPixel(from.format());
    for (uint32_t j = 0; j < h; ++j) std::memcpy(out.row(j), from.row(y + j) + size_t(x) * bpp, size_t(w) * bpp);
    return out;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

} // namespace

DecodedPicture DecodePicture(const DecodeSource& source, const DecodeRequest& request)
{
    const std::string extension = source.extension.empty() ? ExtensionOf(source.path) : source.extension;
    std::unique_ptr<TGraphicExGraphic> reader = FileFormatList().CreateReader(extension);
    reader->SetLimits(request.limits);
    reader->SetFileName(source.path);
    reader->SetBytesHeldByCaller(true);

    DecodedPicture out;
    out.format = std::string(reader->ShortName());
    // A large file a reader can read piece by piece is never held whole.
    const bool inPieces =
        !source.bytes && reader->ReadsFileInPieces() && FileSize(source.path) > kReadInPiecesAbove;
    if (inPieces) reader->SetInputFile(source.path);
    else
        out.bytes = source.bytes ? source.bytes
                                 : std::make_shared<const std::vector<uint8_t>>(
                                       ReadWholeFile(source.path, request.limits.maxFileSize));
    const std::span<const uint8_t> bytes = out.bytes ? std::span<const uint8_t>(*out.bytes) : std::span<const uint8_t>();

    if (request.progress || request.cancelled) {
        reader->SetProgressHandler([&request](const ProgressEvent& e) {
            if (request.cancelled && request.cancelled()) throw EDecodeCancelled();
            if (request.progress) request.progress(e);
        });
    }
    if (request.cancelled && request.cancelled()) throw EDecodeCancelled();

    // The reduction and the part need the size as shown, so the header (and
    // with it the orientation) is read first. A header the reader does not
    // take is left to the decode, which raises the reader's own error for it.
    const bool part = !request.region.empty();
    bool partByReader = false;
    Rect storedPart;
    PictureSize header;
    if (request.target || request.reduction > 0 || part) {
        Stream stream(bytes);
        stream.SetFormatName(reader->ShortName());
        if (reader->ReadProperties(stream, 0)) {
            const TImageProperties& p = reader->ImageProperties();
            header = {p.width, p.height};
            const Orientation step = StepFor(reader->Metadata(), request);
            const PictureSize shown = Shown(p.width, p.height, step);
            int wanted = request.reduction;
            if (wanted <= 0 && request.target) {
                const PictureSize target = request.target(shown);
                wanted = target.empty() ? 1 : ReductionCovering(shown, target);
            }
            if (wanted > 1) out.scale = reader->SetReduction(wanted);
            if (part) {
                const GridPart grid = OnTheGrid(request.region, header, step, uint32_t(out.scale));
                out.region = grid.shown;
                if (out.region.empty()) throw EInvalidGraphic("The part asked for lies outside the picture.");
                storedPart = grid.stored;
                partByReader = reader->SetRegion(storedPart);
            }
        }
    }

    if (part) reader->SetSeekIndex(request.seekIndex);
    reader->LoadFromMemory(bytes);
    out.metadata = reader->Metadata();
    out.applied = StepFor(out.metadata, request);

    AllocationBudget budget(request.limits, reader->ShortName());
    Bitmap decoded = reader->TakeBitmap();
    if (part && !out.region.empty() && !partByReader) {
        // The reader decoded the whole picture: the part is cut out of it.
        const uint32_t d = uint32_t(out.scale);
        decoded = Cut(decoded, uint32_t(storedPart.left) / d, uint32_t(storedPart.top) / d,
                      (uint32_t(storedPart.right - storedPart.left) + d - 1) / d,
                      (uint32_t(storedPart.bottom - storedPart.top) + d - 1) / d, budget);
    }
    budget.Reserve(uint64_t(decoded.pixels().size()));
    out.bitmap = Orient(std::move(decoded), out.applied, budget);
    // A whole full-size decode is its own measure (some formats hold pictures
    // of several sizes, and the header names another); a reduced one or a part
    // is measured by the header, since its pixels are rounded or cut.
    const TImageProperties& p = reader->ImageProperties();
    if (out.scale == 1 && !part) out.shown = PictureSize{out.bitmap.width(), out.bitmap.height()};
    else out.shown = Shown(p.width, p.height, out.applied);
    if (!part) out.region = {0, 0, out.shown.width, out.shown.height};
    if (request.cancelled && request.cancelled()) throw EDecodeCancelled();
    out.colourConverted = request.colour && request.colour->Convert(out.bitmap, out.metadata.colour);
    return out;
}

std::shared_ptr<const SeekIndex> BuildSeekIndex(const DecodeSource& source, const std::function<bool()>& cancelled)
{
    const std::string extension = source.extension.empty() ? ExtensionOf(source.path) : source.extension;
    const std::unique_ptr<TGraphicExGraphic> reader = FileFormatList().CreateReader(extension);
    if (source.bytes) return reader->BuildSeekIndex(*source.bytes, cancelled);
    const std::vector<uint8_t> bytes = ReadWholeFile(source.path, DefaultLimits().maxFileSize);
    return reader->BuildSeekIndex(bytes, cancelled);
}

} // namespace telvarin::formats
