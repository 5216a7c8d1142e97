#pragma once
// Paint Shop Pro images ("Paint Shop Pro Image File", file format major
// version 3 or later): the composite of the raster layers of the layer bank,
// each drawn at its saved rectangle with its opacity and transparency mask,
// visible layers only, in file order (the bottom layer first). Channel data
// uncompressed, run-length encoded or LZ77 (zlib) compressed; 24-bit RGB,
// 8-bit grey and 8-bit palette pictures.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::psp {

inline constexpr const char* kShortName = "PSP";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::psp

namespace telvarin::formats {

class TPSPGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return psp::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePSPGraphic();
inline constexpr ReaderClass kPSPClass{"TPSPGraphic", &CreatePSPGraphic};

}  // namespace telvarin::formats
