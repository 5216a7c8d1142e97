#pragma once
// What a reader finds in a picture file besides its pixels, in one record that
// every reader fills the same way: the EXIF block, how the stored pixels must be
// turned to show the picture upright, and how their colours are to be read.
// Plain data; copied freely.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace telvarin::formats {

// The EXIF/TIFF Orientation tag: where row 0 and column 0 of the stored pixels
// belong on the picture as the camera meant it. The values are the tag's own.
enum class Orientation : uint8_t {
    TopLeft = 1,     // as stored
    TopRight = 2,    // mirrored left to right
    BottomRight = 3, // turned 180 degrees
    BottomLeft = 4,  // mirrored top to bottom
    LeftTop = 5,     // transposed (mirror across the main diagonal)
    RightTop = 6,    // to be turned 90 degrees clockwise (a phone held upright)
    RightBottom = 7, // transversed (mirror across the other diagonal)
    LeftBottom = 8,  // to be turned 90 degrees anticlockwise
};

// The orientation a tag value names; anything outside 1..8 counts as TopLeft,
// as viewers treat a damaged tag.
Orientation OrientationFromTag(uint32_t value);
// Whether showing the picture upright swaps its width and height (5 to 8).
bool SwapsSides(Orientation orientation);

// How the stored samples' colours are meant. Untagged pictures leave every field
// empty and count as sRGB.
struct ColourDescription {
    // An embedded ICC profile (JPEG APP2 "ICC_PROFILE", PNG iCCP, TIFF tag 34675,
    // WebP ICCP, HEIF/AVIF colr "prof"/"rICC", JPEG XL), reassembled whole.
    std::vector<uint8_t> icc;
    // Coding-independent code points (ITU-T H.273) of HEIF/AVIF colr "nclx".
    struct Cicp {
        uint16_t primaries = 2;  // 1: BT.709/sRGB, 9: BT.2020, 12: Display P3; 2: unspecified
        uint16_t transfer = 2;   // 13: sRGB, 1: BT.709, 16: PQ, 18: HLG; 2: unspecified
        uint16_t matrix = 2;     // already applied by the decoder; kept for completeness
        bool fullRange = true;
        // Whether the code points say anything of the colours: unspecified
        // primaries with an unspecified transfer say nothing.
        bool Specified() const { return primaries != 2 || transfer != 2; }
        friend bool operator==(const Cicp&, const Cicp&) = default;
    };
    std::optional<Cicp> cicp;
    // PNG without iCCP or sRGB: the file gamma of gAMA (e.g. 0.45455) and the
    // white point and primaries of cHRM (wx, wy, rx, ry, gx, gy, bx, by).
    std::optional<double> gamma;
    std::optional<std::array<double, 8>> chromaticities;
    // PNG sRGB chunk, or any other explicit statement that the samples are sRGB.
    bool declaredSrgb = false;

    // True when nothing says the colours are other than sRGB: no conversion.
    bool IsSrgb() const { return icc.empty() && !cicp && !gamma && !chromaticities; }
    friend bool operator==(const ColourDescription&, const ColourDescription&) = default;
};

struct PictureMetadata {
    // The EXIF block in TIFF structure: it starts with the byte-order mark ("II*\0"
    // or "MM\0*"), without the "Exif\0\0" header of a JPEG APP1 segment. Empty
    // when the file has none.
    std::vector<uint8_t> exif;
    // How the stored pixels are to be turned to show the picture upright (from the
    // EXIF or TIFF Orientation tag); TopLeft when the file says nothing.
    Orientation orientation = Orientation::TopLeft;
    // The reader's library has already turned the pixels as the file says (HEIF
    // irot/imir, AVIF): `orientation` is then not applied a second time.
    bool orientationApplied = false;
    ColourDescription colour;
    // Frames of an animated picture; 1 for a still one.
    uint32_t frameCount = 1;
};

} // namespace telvarin::formats
