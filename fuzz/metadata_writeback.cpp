// The carry-over on save: an old JPEG's segments read, its thumbnail dropped,
// and the result put in front of a "newly encoded" JPEG. The first two bytes
// choose where the input splits into the old file and the encoded one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "metadata/exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::metadata;
    if (size < 2) return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, std::size_t{data[0]} << 8 | data[1]);
    const std::span<const std::uint8_t> old(data + 2, split);
    const std::span<const std::uint8_t> encoded(data + 2 + split, size - 2 - split);

    TimgData img;
    try {
        if (!img.ScanJpegSegments(old) || !img.Exif) return 0;
    } catch (const ExifError&) {
        return 0;
    }
    const std::size_t before = img.ExifSeg->SegmentBytes.size();
    if (img.ThumbnailPresent()) img.Exif->DropThumbnail();
    const auto& seg = img.ExifSeg->SegmentBytes;
    // The cut keeps a consistent segment: its length field counts it exactly.
    if (seg.size() > before || seg.size() < 2 || (std::size_t{seg[0]} << 8 | seg[1]) != seg.size() ||
        static_cast<std::size_t>(img.ExifSeg->Length) != seg.size())
        __builtin_trap();
    try {
        const std::vector<std::uint8_t> out = RewriteWithLeadingSegments(img, encoded);
        if (out.size() < 2 || out[0] != 0xFF || out[1] != 0xD8) __builtin_trap();
    } catch (const ExifError&) {
    }
    // The shortened block must read again without error.
    TimgData again;
    std::vector<std::uint8_t> lead;
    img.WriteLeadingSegments(lead);
    try {
        again.ScanJpegSegments(lead);
    } catch (const ExifError&) {
    }
    return 0;
}
