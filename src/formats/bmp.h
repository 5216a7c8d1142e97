#pragma once
// Windows bitmap reader for .bmp, .rle and .dib: a file header ("BM") followed by a
// device-independent bitmap, or a bare device-independent bitmap (some .dib files
// omit the file header). Rejected data leaves an empty picture.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TBMPGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "BMP"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreateBMPGraphic();
inline constexpr ReaderClass kBitmapClass{"TBitmap", &CreateBMPGraphic, true};

} // namespace telvarin::formats
