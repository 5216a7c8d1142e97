#pragma once
// Encapsulated PostScript with the DOS binary header (C5 D0 D3 C6): only the
// TIFF preview that the header points to is shown; the PostScript itself is
// not interpreted. A file without the binary header, or whose header names no
// TIFF preview inside the file, is not a picture this reader can show.

#include <cstdint>
#include <optional>
#include <span>

namespace telvarin::formats::eps {

inline constexpr const char* kShortName = "EPS";

// The bytes of the embedded TIFF preview, or nothing when the binary header is
// missing, names no preview, or points outside the file.
std::optional<std::span<const uint8_t>> tiffPreview(std::span<const uint8_t> bytes);

}  // namespace telvarin::formats::eps
