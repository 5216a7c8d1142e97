#pragma once
// The camera settings shown over the picture ("EXIF in Picture") and in the
// picture information window: what they read from the EXIF listing of the
// picture on screen, and where the overlay's two labels go.
//
// Both read the listing afresh each time (nothing is cached) and find values
// by the descriptions the tag tables give ("Exposure Time", "FNumber",
// "ISOSpeed Ratings", ...). Texts are UTF-8; the listing is TImageInfo's,
// one "\r\n<description> = <text>" line per tag.
//
// Pure functions, any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace telvarin::metadata {

// The listing of the JPEG bytes of the shown picture (for an encrypted
// picture, the bytes deciphered in memory), with the 35 mm focal-length
// estimate added when the block has no such tag, as a file's read adds it.
// Empty when the bytes hold no EXIF record; a malformed block, a read error
// or anything else that goes wrong also gives empty text, never an error.
std::string ListingOfJpeg(std::span<const std::uint8_t> jpeg);

// The same listing of an EXIF block kept outside JPEG (TIFF structure, as
// formats::PictureMetadata::exif holds it: WebP, HEIF, AVIF, JPEG XL, RAW).
std::string ListingOfExifBlock(std::span<const std::uint8_t> tiff);

// The value of the first listing line whose text before its first "="
// equals `key` (a-z case ignored), trimmed of blanks and control characters;
// empty when no line matches. Keys carry the space the listing puts before
// " = " ("Exposure Time ").
std::string ListingValue(std::string_view listing, std::string_view key);

// "10/600 sec" -> "1/60 sec": numerator and denominator divided by 10 while
// both are multiples of 10 and at least 10; "1 <unit>" when they end equal,
// "<n> <unit>" when the denominator ends as 1. A text without "/" and " ", or
// whose numbers are not integers, comes back unchanged.
std::string SimplifyExposure(std::string_view text);

// The overlay's text: exposure, aperture, ISO, 35 mm focal length and a flash
// mark on the first line, maker and model on the second, CR LF between them;
// empty for an empty listing; "??" when the listing has none of the values.
std::string OverlayText(std::string_view listing);

// The position counter: " 5/120 " for the fifth of 120 entries (selectedRow
// 4), " 120 " when nothing is selected (selectedRow < 0).
std::string PositionText(int selectedRow, int count);

// The six headline values of the information window, "??" where the listing
// has no line for them. A line containing the search text anywhere (case
// counts) sets the value to the rest of the line after its first "=",
// trimmed; a later such line wins. The shutter speed is simplified.
struct ExifHeadline {
    std::string abertura;   // "FNumber"
    std::string velocidad;  // "Exposure Time", simplified
    std::string modo;       // "Exposure Program"
    std::string iso;        // "ISOSpeed Ratings"
    std::string flash;      // "Flash ="
    std::string captura;    // "Date Time Digitized"
};
ExifHeadline HeadlineValues(std::string_view listing);

// The listing as the window's memo shows it: leading and trailing blanks and
// control characters removed.
std::string_view TrimmedListing(std::string_view listing);

// Where the overlay's labels go, in pixels of the area they are drawn on
// (the picture panel, or the whole screen in full screen): the EXIF label in
// the lower right corner, the position counter at the left edge, its bottom
// level with the EXIF label's text.
struct OverlayPlacement {
    int exifLeft = 0, exifTop = 0;
    int positionLeft = 0, positionTop = 0;
};
OverlayPlacement PlaceOverlay(bool fullScreen, int areaWidth, int areaHeight, int exifWidth, int exifHeight,
                              int positionHeight);

} // namespace telvarin::metadata
