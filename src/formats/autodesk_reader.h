#pragma once
// Autodesk Animator cel and pic files (signature 0x9119): a 32-byte header,
// a 256-entry palette of 6-bit components, then width x height 8-bit indices,
// top row first.

#include <cstdint>
#include <optional>
#include <span>

#include "formats/reader_support.h"

namespace telvarin::formats::autodesk {

inline constexpr const char* kShortName = "Autodesk";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::ProgressSink* progress);

}  // namespace telvarin::formats::autodesk
