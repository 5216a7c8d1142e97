#pragma once
// Truevision TGA: colour-mapped, true-colour and grey pictures, uncompressed
// (types 1, 2, 3) or run-length encoded (types 9, 10, 11), in any of the four
// origins the descriptor byte allows. 15/16-bit pixels are 5-5-5 with an
// optional attribute (alpha) bit; 32-bit pixels carry alpha when the
// descriptor declares alpha bits.

#include <cstdint>
#include <optional>
#include <span>

#include "formats/reader_support.h"

namespace telvarin::formats::targa {

inline constexpr const char* kShortName = "TGA";

// Header facts, or nothing when the bytes are not a Targa picture this reader
// can decode. Never throws.
std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);

// Decodes the whole picture. Throws support::ReaderFailure.
support::RgbaImage decode(std::span<const uint8_t> bytes, support::ProgressSink* progress);

}  // namespace telvarin::formats::targa
