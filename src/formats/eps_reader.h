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

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

// Shows the TIFF preview through the reader registered for "tif". The
// properties are those of the preview.
class TEPSGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return eps::kShortName; }
    // True when the binary header names a preview inside the data; the
    // properties are then those of the preview's header.
    bool ReadProperties(Stream& stream, int imageIndex) override;
    // What the TIFF reader would refuse in the preview's header.
    void CheckHeader() const override;
    // Data without the binary header (or whose preview lies outside the data)
    // raises "Cannot load image. Invalid or unexpected EPS image format.".
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreateEPSGraphic();
inline constexpr ReaderClass kEPSClass{"TEPSGraphic", &CreateEPSGraphic};

}  // namespace telvarin::formats
