#include "formats/decode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "formats/orientation.h"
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

// A part of the shown picture (`shown` pixels) as widened to multiples of the
// reduction, cut at the picture's edges.
PictureRect Widened(const PictureRect& r, PictureSize shown, uint32_t d)
{
    const uint64_t right = std::min<uint64_t>(shown.width, uint64_t(r.x) + r.width);
    const uint64_t bottom = std::min<uint64_t>(shown.height, uint64_t(r.y) + r.height);
    const uint64_t left = std::min<uint64_t>(r.x, shown.width) / d * d;
    const uint64_t top = std::min<uint64_t>(r.y, shown.height) / d * d;
    const uint64_t wideRight = std::min<uint64_t>(shown.width, (right + d - 1) / d * d);
    const uint64_t wideBottom = std::min<uint64_t>(shown.height, (bottom + d - 1) / d * d);
    return {uint32_t(left), uint32_t(top), uint32_t(wideRight > left ? wideRight - left : 0),
            uint32_t(wideBottom > top ? wideBottom - top : 0)};
}

// The stored pixels that show as `part` of a picture stored as `stored` and
// turned by `step`.
Rect StoredPart(const PictureRect& part, PictureSize stored, Orientation step)
{
    const PictureSize shown = Shown(stored.width, stored.height, step);
    const Orientation back = Inverse(step);
    const PixelPosition a = OrientedPosition(part.x, part.y, shown.width, shown.height, back);
    const PixelPosition b =
        OrientedPosition(part.x + part.width - 1, part.y + part.height - 1, shown.width, shown.height, back);
    return {int32_t(std::min(a.x, b.x)), int32_t(std::min(a.y, b.y)), int32_t(std::max(a.x, b.x) + 1),
            int32_t(std::max(a.y, b.y) + 1)};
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
                out.region = Widened(request.region, shown, uint32_t(out.scale));
                if (out.region.empty()) throw EInvalidGraphic("The part asked for lies outside the picture.");
                storedPart = StoredPart(out.region, header, step);
                partByReader = reader->SetRegion(storedPart);
            }
        }
    }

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

} // namespace telvarin::formats
