#pragma once
// Alias/Wavefront RLA pictures: a 740-byte header, a table of scan-line
// offsets (bottom line first), then per line every colour channel followed by
// the matte (alpha) channels, each run-length encoded behind its byte count.
// The colour spaces "rgb" and "xyz" (and an empty one) are read the same way,
// channel by channel; 8-bit channels only.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::rla {

inline constexpr const char* kShortName = "RLA";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::rla

namespace telvarin::formats {

class TRLAGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return rla::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreateRLAGraphic();
inline constexpr ReaderClass kRLAClass{"TRLAGraphic", &CreateRLAGraphic};

}  // namespace telvarin::formats
