#pragma once
// JPEG XL reader on libjxl (its thread pool for the decode): the first frame,
// with alpha (Rgba32, straight) or without (Rgb24), at 8 bits. The Exif box,
// the colour profile (as ICC, unless the pixels come out in sRGB) and the
// orientation of the codestream go to the picture's metadata; the pixels stay
// as stored, so that the decode path turns them (or a consumer that keeps
// stored pixels gets them). libjxl decodes at full size only.
//
// Data that is not JPEG XL raises the invalid-format message with "JPEG XL";
// a file cut short, "Stream read error in JPEG XL file."; damaged data, the
// compression-error message.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TJXLGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "JPEG XL"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;

private:
    // Walks the file: the header (and the boxes before the codestream) only,
    // or the whole first frame into the bitmap. False for data that is not
    // JPEG XL.
    bool Run(std::span<const uint8_t> bytes, AllocationBudget* budget);
};

std::unique_ptr<TGraphicExGraphic> CreateJXLGraphic();
inline constexpr ReaderClass kJXLClass{"TJXLGraphic", &CreateJXLGraphic, false};

} // namespace telvarin::formats
