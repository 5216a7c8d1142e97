#pragma once
// Dr. Halo CUT pictures: width, height, a reserved word, then one run-length
// encoded line of 8-bit indices per row. The colours come from the Dr. Halo
// palette file of the same name with the extension ".pal" beside the picture
// (any letter case); without a readable palette the indices are shown as grey
// levels.

#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <string>

#include "formats/reader_support.h"
#include "formats/self_parsed_graphic.h"

namespace telvarin::formats::cut {

inline constexpr const char* kShortName = "CUT";
// A palette file holds at most 256 entries; anything far larger is not one.
inline constexpr uint64_t kMaxPaletteFile = 64 * 1024;

std::optional<support::HeaderFacts> readHeader(std::span<const uint8_t> bytes);

// `palette` holds the bytes of the ".pal" file, or is empty.
support::RgbaImage decode(std::span<const uint8_t> bytes, std::span<const uint8_t> palette,
                          support::DecodeContext& ctx);

// The palette file for a picture path: the same path with ".pal" in place of
// the extension, trying ".pal", ".PAL" and then any case in that folder.
// Empty when there is none.
std::string paletteFileFor(const std::string& picturePath);

}  // namespace telvarin::formats::cut

namespace telvarin::formats {

class TCUTGraphic : public SelfParsedGraphic {
public:
    std::string_view ShortName() const override { return cut::kShortName; }

protected:
    bool Signature(std::span<const uint8_t> bytes) const override;
    std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const override;
    support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) override;
};

std::unique_ptr<TGraphicExGraphic> CreateCUTGraphic();
inline constexpr ReaderClass kCUTClass{"TCUTGraphic", &CreateCUTGraphic};

}  // namespace telvarin::formats
