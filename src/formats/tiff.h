#pragma once
// TIFF reader on libtiff (.tif, .tiff, .fax). The compression and photometric
// interpretation are checked against the ones this viewer reads before any pixel
// is decoded; libtiff then decodes (fill order 2, tiles, strips, planar data,
// YCbCr with the default 2 x 2 subsampling and 0.299/0.587/0.114 coefficients) to
// Rgba32 with straight alpha (opaque unless the file has an alpha sample).
// Resolution in centimetres is reported in inches.
//
// A region and a reduction are decoded a band of strips or tiles at a time,
// reducing as it goes, so that a large picture never exists at full size; a
// file named with SetInputFile is read piece by piece, never whole.

#include <memory>
#include <optional>

#include "formats/graphic.h"

namespace telvarin::formats {

inline constexpr std::string_view kTiffShortName = "TIF/TIFF";

class TTIFFGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return kTiffShortName; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void CheckHeader() const override;
    void DecodeStream(Stream& stream) override;
    // Any whole factor from 2 up.
    int SetReduction(int denominator) override;
    bool SetRegion(const Rect& region) override;
    bool ReadsFileInPieces() const override { return true; }

private:
    uint32_t reduction_ = 1;
    std::optional<Rect> region_;
};

// Whether a TIFF compression code (tag 259) is one this viewer reads.
bool TiffCompressionSupported(uint32_t code);

// Throws the error the TIFF decode raises for what these header facts show it
// cannot decode (compression, colour scheme, JPEG layout); TTIFFGraphic's
// CheckHeader, shared with the readers that embed a TIFF picture.
void CheckTiffHeader(const TImageProperties& properties);

std::unique_ptr<TGraphicExGraphic> CreateTIFFGraphic();
inline constexpr ReaderClass kTIFFGraphicClass{"TTIFFGraphic", &CreateTIFFGraphic, false};

} // namespace telvarin::formats
