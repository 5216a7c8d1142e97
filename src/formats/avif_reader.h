#pragma once
// AVIF reader on libavif (AV1 through dav1d): the primary picture, 8, 10 or
// 12 bits shown at 8 bits, with its alpha (Rgba32, straight) or without
// (Rgb24). The EXIF item, the ICC profile or nclx code points go to the
// picture's metadata; the rotation and mirror boxes (irot, imir) become the
// orientation the decode path turns the pixels by (libavif leaves them to the
// caller), so that a consumer that keeps stored pixels can ask for them.
//
// libavif's own limits are set from the reader's (largest side, pixel count)
// before anything is decoded. Data that is not AVIF raises the invalid-format
// message with "AVIF"; a file cut short, "Stream read error in AVIF file.";
// damaged AV1 data, the compression-error message.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TAVIFGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "AVIF"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreateAVIFGraphic();
inline constexpr ReaderClass kAVIFClass{"TAVIFGraphic", &CreateAVIFGraphic, false};

} // namespace telvarin::formats
