#pragma once
// JPEG reader on libjpeg-turbo. Decodes files and bytes in memory, keeps the
// compressed bytes it decoded (the EXIF overlay and the save path read them), and
// can decode at 1/2, 1/4 or 1/8 of the natural size through DCT scaling, which is
// much faster than a full decode followed by a shrink. The natural size is read
// from the header alone (ReadProperties / JpegNaturalSize).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "formats/graphic.h"

namespace telvarin::formats {

class JpegScanIndex;

class TJPEGGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "JPEG"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    // Decodes into an Rgb24 bitmap of ceil(width / scale) x ceil(height / scale).
    // Data that is not JPEG raises the invalid-format message with "JPEG"; damaged
    // data that libjpeg cannot get past raises the compression-error message.
    // Truncated data decodes as far as it goes (the rest grey), as libjpeg does.
    void DecodeStream(Stream& stream) override;
    // Reads the file straight into the kept compressed bytes (no second copy).
    void LoadFromFile(const std::string& path) override;

    // Scale denominator of the next decode: 1 (natural size), 2, 4 or 8. Other
    // values are taken as 1.
    void SetScale(int denominator) { scale_ = (denominator == 2 || denominator == 4 || denominator == 8) ? denominator : 1; }
    int SetReduction(int denominator) override
    {
        SetScale(denominator);
        return scale_;
    }
    int Scale() const { return scale_; }
    // A part of the picture: libjpeg-turbo decodes only the columns it needs
    // (jpeg_crop_scanline) and skips the rows above (jpeg_skip_scanlines,
    // which still reads their compressed data, without transforming it).
    bool SetRegion(const Rect& region) override
    {
        region_ = region;
        return true;
    }
    // A JpegScanIndex (jpeg_scan_index.h): one pass over the coded data. With
    // it, a part comes out of a small excerpt of the data around the part,
    // and nothing above or beside the part is read.
    std::shared_ptr<const SeekIndex> BuildSeekIndex(std::span<const uint8_t> bytes,
                                                    const std::function<bool()>& cancelled) const override;
    void SetSeekIndex(std::shared_ptr<const SeekIndex> index) override;

    // The compressed bytes of the last decode (from its start to the end of the data).
    const std::vector<uint8_t>& CompressedData() const { return compressed_; }

private:
    int scale_ = 1;
    std::optional<Rect> region_;
    std::shared_ptr<const JpegScanIndex> index_;
    std::vector<uint8_t> compressed_;
};

// The natural size of JPEG data, from its header; nothing when it is not JPEG or
// the header is damaged.
std::optional<PictureSize> JpegNaturalSize(std::span<const uint8_t> bytes);

std::unique_ptr<TGraphicExGraphic> CreateJPEGGraphic();
inline constexpr ReaderClass kJPEGClass{"TJPEGImage", &CreateJPEGGraphic, true};

} // namespace telvarin::formats
