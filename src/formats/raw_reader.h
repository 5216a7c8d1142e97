#pragma once
// Camera RAW reader on LibRaw (cr2, cr3, nef, arw, dng, orf, rw2, raf, pef):
// shows the embedded preview the camera wrote (a JPEG as a rule), which is
// what the photographer saw on the camera and costs a JPEG decode; the raw
// sensor data is developed (LibRaw's default demosaicing, camera white
// balance, sRGB, 8 bits) only when the file has no usable preview: none, or
// one whose long side is under a quarter of the picture's.
//
// The preview is decoded by the JPEG reader, at 1/2, 1/4 or 1/8 for a fitted
// view; a development is done at half size for any reduction. The camera's
// orientation goes to the metadata (a preview is stored unturned; LibRaw
// turns what it develops itself, so that is marked orientationApplied). EXIF:
// the preview's own block when it has one, otherwise the file's own TIFF
// structure (its first MiB, which holds IFD0 and the EXIF directory in the
// TIFF-based formats).
//
// LibRaw's memory limit is set from the reader's. Data LibRaw does not take
// for a RAW file raises the invalid-format message with "RAW"; a file cut
// short, "Stream read error in RAW file."; damaged data, the compression-error
// message.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TRAWGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "RAW"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;
    int SetReduction(int denominator) override;

private:
    // What the last ReadProperties or decode found to show: the reduction a
    // decode can honour depends on it (read the properties first).
    enum class Source { JpegPreview, BitmapPreview, Development };
    Source source_ = Source::JpegPreview;
    int reduction_ = 1;
};

std::unique_ptr<TGraphicExGraphic> CreateRAWGraphic();
inline constexpr ReaderClass kRAWClass{"TRAWGraphic", &CreateRAWGraphic, false};

// The orientation a LibRaw flip value (0, 3, 5, 6) names.
Orientation OrientationOfRawFlip(int flip);

// Whether a preview of the given size stands for a picture of the given size
// on screen: its long side is at least a quarter of the picture's.
bool IsUsablePreview(uint32_t previewWidth, uint32_t previewHeight, uint32_t width, uint32_t height);

} // namespace telvarin::formats
