#pragma once
// Windows icon (and cursor) reader: of the pictures in the file, the largest (then
// the deepest) is decoded, into Rgba32: the colour bitmap with its own alpha when
// it has one, else the AND mask as transparency. Pictures stored as PNG are
// decoded by the PNG reader. Rejected data leaves an empty picture.

#include <memory>

#include "formats/graphic.h"

namespace telvarin::formats {

class TICOGraphic : public TGraphicExGraphic {
public:
    std::string_view ShortName() const override { return "ICO"; }
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;

private:
    struct Choice {
        uint64_t offset = 0, size = 0;
        uint32_t width = 0, height = 0, bitCount = 0;
    };
    bool Choose(Stream& stream, Choice& choice);
    void FillProperties(const Choice& choice);
};

std::unique_ptr<TGraphicExGraphic> CreateICOGraphic();
inline constexpr ReaderClass kIconClass{"TIcon", &CreateICOGraphic, true};

} // namespace telvarin::formats
