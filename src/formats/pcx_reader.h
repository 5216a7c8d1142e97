#pragma once
// ZSoft PCX (manufacturer byte 10) and Word 5.x screen captures (manufacturer
// byte 205, same layout). Layouts read: 1 bit x 1 to 4 planes and 2 or 4 bits
// x 1 plane (header palette of 16 entries; a single 1-bit plane with an empty
// palette is black and white), 8 bits x 1 plane (256-entry palette after the
// data, marked by byte 12; grey when missing), 8 bits x 3 planes (RGB) and
// x 4 planes (RGBA). Other layouts fail with "Invalid color format in PCX file.".

#include <cstdint>
#include <optional>
#include <memory>
#include <span>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::pcx {

inline constexpr const char* kShortName = "PCX or SCR";
inline constexpr const char* kColorName = "PCX";

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);
support::RgbaImage decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx);

}  // namespace telvarin::formats::pcx

namespace telvarin::formats {

class TPCXGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return pcx::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreatePCXGraphic();
inline constexpr ReaderClass kPCXClass{"TPCXGraphic", &CreatePCXGraphic};

}  // namespace telvarin::formats
