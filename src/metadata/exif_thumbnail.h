#pragma once
// What the first bytes of a JPEG file tell before any pixel is decoded: the
// frame's size and the EXIF block, and in that block the small JPEG picture
// most cameras and phones embed (IFD1, the directory after IFD0). A view of
// thumbnails reads only the head of a 20 MB photo and decodes the embedded
// picture of a few kilobytes when it is large enough.
//
// Pure functions on bytes, any thread. Every read is bounds-checked: damaged
// or cut-off data gives an empty answer, never an error and never a read
// outside the bytes given.

#include <cstdint>
#include <optional>
#include <span>

namespace telvarin::metadata {

struct JpegHead {
    // The EXIF block in TIFF structure ("II*\0" or "MM\0*" first), inside the
    // bytes given; empty when the head holds none.
    std::span<const std::uint8_t> tiff;
    // The frame's size as stored (before any Orientation turn); 0 x 0 when the
    // frame header lies beyond the bytes given.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Walks the segments of JPEG data from its start up to the frame header (the
// EXIF segment comes before it). Bytes that are not JPEG give an empty head.
JpegHead ReadJpegHead(std::span<const std::uint8_t> bytes);

struct ExifThumbnail {
    std::span<const std::uint8_t> jpeg;  // the embedded JPEG data, inside the block
    std::uint16_t orientation = 1;       // IFD0's Orientation tag: 1 to 8, 1 when absent or invalid
};

// The JPEG picture of IFD1 (JPEGInterchangeFormat and its length), when the
// directory is JPEG-compressed or says nothing of its compression, lies wholly
// inside the block and begins with a JPEG start marker. Nothing otherwise.
std::optional<ExifThumbnail> FindExifThumbnail(std::span<const std::uint8_t> tiff);

} // namespace telvarin::metadata
