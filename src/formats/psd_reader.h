#pragma once
// Photoshop documents (signature "8BPS", version 1): the merged image that
// follows the layer section, raw or PackBits-compressed. Modes read: bitmap,
// grey and duotone (shown grey), indexed, RGB, CMYK, multichannel (first
// channel as grey) and Lab; 1, 8 or 16 bits per channel (16-bit samples keep
// their high byte). The channel after the colour channels is taken as alpha.
// ZIP-compressed data and other depths fail with the "not supported" message.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::psd {

inline constexpr const char* kShortName = "PSD or PDD";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

// CIE L*a*b* (L 0..100, a and b -128..127, D50 white as Photoshop stores it)
// to 8-bit sRGB. Shared with readers of other Lab pictures.
void labToRgb(double L, double a, double b, uint8_t rgb[3]);

}  // namespace telvarin::formats::psd

namespace telvarin::formats {

class TPSDGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return psd::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePSDGraphic();
inline constexpr ReaderClass kPSDClass{"TPSDGraphic", &CreatePSDGraphic};

}  // namespace telvarin::formats
