#pragma once
// The EXIF block as the containers of today's formats carry it, turned into
// the one shape PictureMetadata::exif holds (TIFF structure, byte-order mark
// first), and the one tag the decode path needs from it before any pixel is
// decoded: Orientation.
//
// Pure functions on bytes, any thread. Every read is bounds-checked: a damaged
// block gives an empty result or TopLeft, never an error.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/picture_metadata.h"

namespace telvarin::formats {

// The TIFF-structured block inside an EXIF payload as a container stores it:
// bare ("II*\0" / "MM\0*" first: WebP's EXIF chunk as most writers make it,
// RAW files), behind the "Exif\0\0" header of a JPEG APP1 segment (some WebP
// writers), or behind the 4-byte big-endian offset that HEIF/AVIF Exif items
// and the JPEG XL Exif box put first. Empty when none of these holds a block.
std::vector<uint8_t> ExifBlockOf(std::span<const uint8_t> payload);

// The Orientation tag (0x0112) of IFD0 of a TIFF-structured block; nothing
// when the block has none or cannot be read.
std::optional<Orientation> ExifOrientation(std::span<const uint8_t> tiff);

// The EXIF segment of JPEG data ("Exif\0\0" APP1 among the segments before
// the first scan) as a TIFF-structured block; empty when there is none. Used
// for pictures that carry a JPEG inside (the preview of a camera RAW file).
std::vector<uint8_t> ExifBlockOfJpeg(std::span<const uint8_t> jpeg);

} // namespace telvarin::formats
