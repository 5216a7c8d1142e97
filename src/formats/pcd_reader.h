#pragma once
// Kodak Photo CD image packs: the Base resolution (768 x 512), stored as
// PhotoYCC with the two colour channels at half resolution in both
// directions. The colour channels are doubled in size by averaging
// neighbouring samples (stage "Upsampling..."), then converted to RGB by the
// colour converter (PhotoYCC).
// The orientation recorded in the image pack turns the picture.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::pcd {

inline constexpr const char* kShortName = "PCD";
inline constexpr uint32_t kBaseWidth = 768;
inline constexpr uint32_t kBaseHeight = 512;
inline constexpr size_t kBaseOffset = 0x30000;     // sector 96
inline constexpr size_t kSignatureOffset = 0x800;  // "PCD_IPI"
inline constexpr size_t kOrientationOffset = 0xE02;

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

// The image data's decode at any size: `width` x `height` samples (both even,
// at least 2) in row pairs from `offset`, turned by `turn` (0-3, as the
// orientation byte). decode() reads the Base image with it; the fuzz target
// reads small ones, which a fuzzer explores many times faster.
support::RgbaImage decodeImage(std::span<const uint8_t> bytes, size_t offset, uint32_t width, uint32_t height,
                               unsigned turn, support::DecodeContext& ctx);

}  // namespace telvarin::formats::pcd

namespace telvarin::formats {

class TPCDGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return pcd::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePCDGraphic();
inline constexpr ReaderClass kPCDClass{"TPCDGraphic", &CreatePCDGraphic};

}  // namespace telvarin::formats
