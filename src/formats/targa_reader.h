#pragma once
// Truevision TGA: colour-mapped, true-colour and grey pictures, uncompressed
// (types 1, 2, 3) or run-length encoded (types 9, 10, 11), in any of the four
// origins the descriptor byte allows. 15/16-bit pixels are 5-5-5 with an
// optional attribute (alpha) bit; 32-bit pixels carry alpha when the
// descriptor declares alpha bits.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::targa {

inline constexpr const char* kShortName = "TGA";

// Header facts, or nothing when the bytes are not a Targa picture this reader
// can decode. Never throws.
std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);

// Decodes the whole picture. Throws the contract's errors (errors.h).
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::targa

namespace telvarin::formats {

class TTargaGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return targa::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreateTargaGraphic();
inline constexpr ReaderClass kTargaClass{"TTargaGraphic", &CreateTargaGraphic};

}  // namespace telvarin::formats
