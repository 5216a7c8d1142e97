#pragma once
// SGI image files (magic 474): verbatim or run-length encoded, 1 or 2 bytes
// per channel, 1 to 4 channels (grey, grey + alpha, RGB, RGBA; further
// channels are ignored), stored bottom row first. 16-bit channels keep their
// high byte. Only the normal colour-map type (0) is read.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::sgi {

inline constexpr const char* kShortName = "sgi, bw or rgb(a)";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::sgi

namespace telvarin::formats {

class TSGIGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return sgi::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreateSGIGraphic();
inline constexpr ReaderClass kSGIClass{"TSGIGraphic", &CreateSGIGraphic};

}  // namespace telvarin::formats
