#pragma once
// Dr. Halo CUT pictures: width, height, a reserved word, then one run-length
// encoded line of 8-bit indices per row. The colours come from the Dr. Halo
// palette file of the same name with the extension ".pal" beside the picture
// (any letter case); without a readable palette the indices are shown as grey
// levels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/reader_support.h"

namespace telvarin::formats::cut {

inline constexpr const char* kShortName = "CUT";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);

// `palette` holds the bytes of the ".pal" file, or is empty.
support::RgbaImage decode(std::span<const uint8_t> bytes, std::span<const uint8_t> palette,
                          support::ProgressSink* progress);

// The palette file for a picture path: the same path with ".pal" in place of
// the extension, trying ".pal", ".PAL" and then any case in that folder.
// Empty when there is none.
std::string paletteFileFor(const std::string& picturePath);

}  // namespace telvarin::formats::cut
