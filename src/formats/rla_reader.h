#pragma once
// Alias/Wavefront RLA pictures: a 740-byte header, a table of scan-line
// offsets (bottom line first), then per line every colour channel followed by
// the matte (alpha) channels, each run-length encoded behind its byte count.
// The colour spaces "rgb" and "xyz" (and an empty one) are read the same way,
// channel by channel; 8-bit channels only.

#include <cstdint>
#include <optional>
#include <span>

#include "formats/reader_support.h"

namespace telvarin::formats::rla {

inline constexpr const char* kShortName = "RLA";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::ProgressSink* progress);

}  // namespace telvarin::formats::rla
