#pragma once
// WebP reader on libwebp: lossy, lossless, with or without alpha (Rgb24 or
// Rgba32, straight alpha). An animated file shows its first frame here (the
// animation itself plays through formats/animation.h). The EXIF chunk and the
// ICC profile (ICCP) go to the picture's metadata; a fitted view decodes at
// 1/2, 1/4 or 1/8 of the size through libwebp's scaled decode, which costs
// much less than a full decode.
//
// Data that is not WebP raises the invalid-format message with "WebP"; a
// file cut short, "Stream read error in WebP file."; damaged data, the
// compression-error message.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TWebPGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "WebP"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
    int SetReduction(int denominator) override;

private:
    int reduction_ = 1;
};

std::unique_ptr<TGraphicExGraphic> CreateWebPGraphic();
inline constexpr ReaderClass kWebPClass{"TWebPGraphic", &CreateWebPGraphic, false};

} // namespace telvarin::formats
