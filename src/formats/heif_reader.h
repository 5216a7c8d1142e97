#pragma once
// HEIC/HEIF reader on libheif (HEVC through libde265, AV1 where libheif has a
// decoder for it): the primary picture with the transformations its file
// names (rotation irot, mirror imir, crop clap), which libheif applies, so the
// metadata says orientationApplied; alpha (Rgba32, straight) or none (Rgb24);
// pictures of 10 or 12 bits are shown at 8 bits. The EXIF item, the ICC
// profile or nclx code points go to the picture's metadata.
//
// libheif's own size limit is set from the reader's before anything is
// decoded. Data that is not HEIF raises the invalid-format message with
// "HEIC/HEIF"; a file cut short, "Stream read error in HEIC/HEIF file.";
// damaged coded data, the compression-error message; a coding libheif has no
// decoder for, "The compression scheme is not supported ...".

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class THEIFGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "HEIC/HEIF"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
};

std::unique_ptr<TGraphicExGraphic> CreateHEIFGraphic();
inline constexpr ReaderClass kHEIFClass{"THEIFGraphic", &CreateHEIFGraphic, false};

} // namespace telvarin::formats
