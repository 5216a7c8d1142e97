#pragma once
// PNG reader on libpng. Checks every chunk itself before libpng decodes (chunk
// checksums, the compression method, palette length, unknown critical chunks),
// so that each fault gets its own message; then lets libpng inflate and unfilter.
// Output: Indexed8 for palette pictures (tRNS as palette alpha), Rgba32 when the
// picture has alpha or tRNS, Rgb24 otherwise; 16-bit samples keep their high byte.
// The file gamma (gAMA) is recorded in the properties, not applied.
//
// A region and a reduction are decoded row by row, reducing as it goes (a
// palette picture then comes out as RGB or RGBA), so that a large picture
// never exists at full size; an interlaced picture needs all its rows first
// and is decoded whole, then cut and reduced.

#include <memory>
#include <optional>

#include "formats/graphic.h"

namespace telvarin::formats {

class TPNGGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "PNG"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    // Unlike most readers, data that is not PNG raises "Cannot load image. Invalid
    // or unexpected PNG image format.".
    void DecodeStream(Stream& stream) override;
    // Any whole factor from 2 up.
    int SetReduction(int denominator) override;
    bool SetRegion(const Rect& region) override;

private:
    uint32_t reduction_ = 1;
    std::optional<Rect> region_;
};

std::unique_ptr<TGraphicExGraphic> CreatePNGGraphic();
inline constexpr ReaderClass kPNGGraphicClass{"TPNGGraphic", &CreatePNGGraphic, false};

} // namespace telvarin::formats
