#pragma once
// GIF reader on giflib: the first image of the file, at its own size, as Indexed8
// with the image's (or the global) colour table; the transparent colour of a
// graphic control extension before it becomes palette alpha 0. Data that is not
// GIF leaves an empty picture; damaged LZW data raises the compression error.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TGIFGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "GIF"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreateGIFGraphic();
inline constexpr ReaderClass kGIFGraphicClass{"TGIFGraphic", &CreateGIFGraphic, false};

} // namespace telvarin::formats
