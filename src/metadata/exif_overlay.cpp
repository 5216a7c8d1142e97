#include "metadata/exif_overlay.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>

#include "metadata/exif_reader.h"
#include "text/trim.h"

namespace telvarin::metadata {

namespace {

char LowerAz(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAzCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAz(a[i]) != LowerAz(b[i])) return false;
    return true;
}

// Calls `line` for each line of the listing, without its line break. A lone
// CR is not a break: the listing separates its lines with CR LF.
template <typename F>
void ForEachLine(std::string_view listing, F&& line)
{
    while (!listing.empty()) {
        const std::size_t lf = listing.find('\n');
        std::string_view one = listing.substr(0, lf);
        if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
        if (!line(one)) return;
        if (lf == std::string_view::npos) return;
        listing.remove_prefix(lf + 1);
    }
}

// The rest of a line after its first "=", trimmed. Every listing line has
// one; a line without it would give itself whole.
std::string_view ValueAfterEquals(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return text::trimBlanksAndControls(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

// A whole decimal integer with an optional sign, as a 32-bit value.
std::optional<std::int32_t> ParseInt(std::string_view s)
{
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

namespace {

// The listing of what `scan` read into a container, with the estimate.
template <class Scan>
std::string ListingOf(Scan scan)
{
    try {
        TimgData data;
        if (!scan(data) || !data.Exif) return {};
        // A file's read adds the estimate on its own; bytes scanned directly
        // would otherwise show no 35 mm focal length for most cameras.
        data.Exif->Estimate35mmFocalLength();
        return data.Exif->Listing;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::string ListingOfJpeg(std::span<const std::uint8_t> jpeg)
{
    return ListingOf([&](TimgData& data) { return data.ScanJpegSegments(jpeg); });
}

std::string ListingOfExifBlock(std::span<const std::uint8_t> tiff)
{
    return ListingOf([&](TimgData& data) { return data.ScanExifBlock(tiff); });
}

std::string ListingValue(std::string_view listing, std::string_view key)
{
    std::string value;
    ForEachLine(listing, [&](std::string_view line) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !EqualsIgnoringAzCase(line.substr(0, eq), key)) return true;
        value = text::trimBlanksAndControls(line.substr(eq + 1));
        return false;
    });
    return value;
}

std::string SimplifyExposure(std::string_view text)
{
    const std::size_t slash = text.find('/');
    const std::size_t space = text.find(' ');
    if (slash == std::string_view::npos || space == std::string_view::npos || space < slash) return std::string(text);
    const auto num = ParseInt(text.substr(0, slash));
    const auto den = ParseInt(text.substr(slash + 1, space - slash - 1));
    if (!num || !den) return std::string(text);
    std::int32_t n = *num, d = *den;
    while (n % 10 == 0 && d % 10 == 0 && n >= 10 && d >= 10) {
        n /= 10;
        d /= 10;
    }
    const std::string_view unit = text.substr(space + 1);
    if (n == d) return "1 " + std::string(unit);
    if (d == 1) return std::to_string(n) + " " + std::string(unit);
    return std::to_string(n) + "/" + std::to_string(d) + " " + std::string(unit);
}

std::string OverlayText(std::string_view listing)
{
    if (listing.empty()) return {};
    const std::string exposure = SimplifyExposure(ListingValue(listing, "Exposure Time "));
    const std::string aperture = ListingValue(listing, "FNumber ");
    std::string iso = ListingValue(listing, "ISOSpeed Ratings ");
    if (!iso.empty()) iso = "ISO " + iso;
    const std::string focal = ListingValue(listing, "Focal Length in 35mm Film ");
    std::string flash = ListingValue(listing, "Flash ");
    // Anything but a text beginning with "Off" counts as a fired flash.
    if (!flash.empty() && !EqualsIgnoringAzCase(std::string_view(flash).substr(0, 3), "OFF")) flash = " [FLASH]";
    else flash.clear();
    const std::string make = ListingValue(listing, "Make ");
    const std::string model = ListingValue(listing, "Model ");

    std::string result = exposure + " " + aperture + "  " + iso + "  " + focal + " " + flash;
    result += "\r\n" + make + " " + model;
    if (text::trimBlanksAndControls(result).empty()) return "??";
    return result;
}

std::string PositionText(int selectedRow, int count)
{
    std::string text = " ";
    if (selectedRow >= 0) text += std::to_string(selectedRow + 1) + "/";
    return text + std::to_string(count) + " ";
}

ExifHeadline HeadlineValues(std::string_view listing)
{
    ExifHeadline h{"??", "??", "??", "??", "??", "??"};
    struct Test {
        std::string_view search;
        std::string ExifHeadline::*label;
    };
    static constexpr Test kTests[] = {
        {"Exposure Time", &ExifHeadline::velocidad},   {"FNumber", &ExifHeadline::abertura},
        {"ISOSpeed Ratings", &ExifHeadline::iso},      {"Flash =", &ExifHeadline::flash},
        {"Exposure Program", &ExifHeadline::modo},     {"Date Time Digitized", &ExifHeadline::captura},
    };
    ForEachLine(listing, [&](std::string_view line) {
        for (const Test& t : kTests) {
            if (line.find(t.search) == std::string_view::npos) continue;
            h.*t.label = std::string(ValueAfterEquals(line));
        }
        return true;
    });
    h.velocidad = SimplifyExposure(h.velocidad);
    return h;
}

std::string_view TrimmedListing(std::string_view listing) { return text::trimBlanksAndControls(listing); }

OverlayPlacement PlaceOverlay(bool fullScreen, int areaWidth, int areaHeight, int exifWidth, int exifHeight,
                              int positionHeight)
{
    OverlayPlacement p;
    if (fullScreen) {
        p.exifLeft = areaWidth - exifWidth - 20;
        p.exifTop = areaHeight - exifHeight - 10;
    } else {
        p.exifLeft = areaWidth - exifWidth - 5;
        p.exifTop = areaHeight - exifHeight - 21;
    }
    p.positionLeft = 5;
    p.positionTop = p.exifTop + exifHeight - 2 * positionHeight + 13;
    return p;
}

} // namespace telvarin::metadata
