#include "formats/decode.h"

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

DecodedPicture DecodePicture(const DecodeSource& source, const DecodeRequest& request)
{
    const std::string extension = source.extension.empty() ? ExtensionOf(source.path) : source.extension;
    std::unique_ptr<TGraphicExGraphic> reader = FileFormatList().CreateReader(extension);
    reader->SetLimits(request.limits);
    reader->SetFileName(source.path);

    DecodedPicture out;
    out.format = std::string(reader->ShortName());
    out.bytes = source.bytes ? source.bytes
                             : std::make_shared<const std::vector<uint8_t>>(
                                   ReadWholeFile(source.path, request.limits.maxFileSize));

    if (request.progress || request.cancelled) {
        reader->SetProgressHandler([&request](const ProgressEvent& e) {
            if (request.cancelled && request.cancelled()) throw EDecodeCancelled();
            if (request.progress) request.progress(e);
        });
    }
    if (request.cancelled && request.cancelled()) throw EDecodeCancelled();

    // The reduction needs the size as shown, so the header (and with it the
    // orientation) is read first. A header the reader does not take is left to
    // the decode, which raises the reader's own error for it.
    if (request.target) {
        Stream header(*out.bytes);
        header.SetFormatName(reader->ShortName());
        if (reader->ReadProperties(header, 0)) {
            const TImageProperties& p = reader->ImageProperties();
            const PictureSize shown = Shown(p.width, p.height, StepFor(reader->Metadata(), request));
            const PictureSize target = request.target(shown);
            if (!target.empty()) out.scale = reader->SetReduction(ReductionCovering(shown, target));
        }
    }

    reader->LoadFromMemory(*out.bytes);
    out.metadata = reader->Metadata();
    out.applied = StepFor(out.metadata, request);

    AllocationBudget budget(request.limits, reader->ShortName());
    budget.Reserve(uint64_t(reader->bitmap().pixels().size()));
    out.bitmap = Orient(reader->TakeBitmap(), out.applied, budget);
    // A full-size decode is its own measure (some formats hold pictures of
    // several sizes, and the header names another); a reduced one is measured by
    // the header, since its pixels are rounded.
    const TImageProperties& p = reader->ImageProperties();
    out.shown = out.scale == 1 ? PictureSize{out.bitmap.width(), out.bitmap.height()}
                               : Shown(p.width, p.height, out.applied);
    if (request.cancelled && request.cancelled()) throw EDecodeCancelled();
    out.colourConverted = request.colour && request.colour->Convert(out.bitmap, out.metadata.colour);
    return out;
}

} // namespace telvarin::formats
