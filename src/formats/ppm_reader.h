#pragma once
// Netpbm pictures P1 to P6: bitmaps (P1 text, P4 binary; 1 is black), grey
// maps (P2, P5) and pixel maps (P3, P6) with any maximum value up to 65535
// (binary samples above 255 take two bytes, most significant first). "#"
// starts a comment that runs to the end of the line. Samples are scaled to
// 8 bits; a sample above the maximum counts as the maximum.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::ppm {

inline constexpr const char* kShortName = "PBM, PGM or PPM";
inline constexpr const char* kReadName = "PPM";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::ppm

namespace telvarin::formats {

class TPPMGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return ppm::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePPMGraphic();
inline constexpr ReaderClass kPPMClass{"TPPMGraphic", &CreatePPMGraphic};

}  // namespace telvarin::formats
