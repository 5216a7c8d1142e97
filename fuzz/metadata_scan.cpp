// Arbitrary bytes as a JPEG: the segment walk, the EXIF header checks, every
// directory, tag and formatter, the 35 mm estimate and the tag look-ups must
// stay inside the data, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "metadata/exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::metadata;
    TimgData img;
    try {
        img.ScanJpegSegments(std::span<const std::uint8_t>(data, size));
    } catch (const ExifError&) {
        return 0; // a malformed block the caller treats as "no EXIF"
    }
    if (img.Exif) {
        TImageInfo& exif = *img.Exif;
        // The estimate runs on a recorded directory error; run it anyway so that
        // every input reaches it.
        exif.Estimate35mmFocalLength();
        for (const auto& tag : exif.Tags)
            if (tag.ByteCount != static_cast<std::int32_t>(tag.RawBytes.size())) __builtin_trap();
        (void)exif.TagInteger("ExifImageWidth");
        img.ThumbnailPresent();
    }
    return 0;
}
