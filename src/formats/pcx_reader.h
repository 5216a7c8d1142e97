#pragma once
// ZSoft PCX (manufacturer byte 10) and Word 5.x screen captures (manufacturer
// byte 205, same layout). Layouts read: 1 bit x 1 to 4 planes and 2 or 4 bits
// x 1 plane (header palette of 16 entries; a single 1-bit plane with an empty
// palette is black and white), 8 bits x 1 plane (256-entry palette after the
// data, marked by byte 12; grey when missing), 8 bits x 3 planes (RGB) and
// x 4 planes (RGBA). Other layouts fail with "Invalid color format in PCX file.".

#include <cstdint>
#include <optional>
#include <span>

#include "formats/reader_support.h"

namespace telvarin::formats::pcx {

inline constexpr const char* kShortName = "PCX or SCR";
inline constexpr const char* kColorName = "PCX";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::ProgressSink* progress);

}  // namespace telvarin::formats::pcx
