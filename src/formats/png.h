#pragma once
// PNG reader on libpng. Checks every chunk itself before libpng decodes (chunk
// checksums, the compression method, palette length, unknown critical chunks),
// so that each fault gets its own message; then lets libpng inflate and unfilter.
// Output: Indexed8 for palette pictures (tRNS as palette alpha), Rgba32 when the
// picture has alpha or tRNS, Rgb24 otherwise; 16-bit samples keep their high byte.
// The file gamma (gAMA) is recorded in the properties, not applied.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TPNGGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "PNG"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    // Unlike most readers, data that is not PNG raises "Cannot load image. Invalid
    // or unexpected PNG image format.".
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePNGGraphic();
inline constexpr ReaderClass kPNGGraphicClass{"TPNGGraphic", &CreatePNGGraphic, false};

} // namespace telvarin::formats
