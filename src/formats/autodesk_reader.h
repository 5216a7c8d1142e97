#pragma once
// Autodesk Animator cel and pic files (signature 0x9119): a 32-byte header,
// a 256-entry palette of 6-bit components, then width x height 8-bit indices,
// top row first.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::autodesk {

inline constexpr const char* kShortName = "Autodesk";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::autodesk

namespace telvarin::formats {

class TAutodeskGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return autodesk::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreateAutodeskGraphic();
inline constexpr ReaderClass kAutodeskClass{"TAutodeskGraphic", &CreateAutodeskGraphic};

}  // namespace telvarin::formats
