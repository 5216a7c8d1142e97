#include "formats/exif_block.h"

#include <cstring>

namespace telvarin::formats {

namespace {

bool IsTiffHeader(std::span<const uint8_t> b)
{
    return b.size() >= 8 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

bool HasExifHeader(std::span<const uint8_t> b)
{
    return b.size() >= 6 && std::memcmp(b.data(), kExifHeader, 6) == 0;
}

struct TiffReader {
    std::span<const uint8_t> b;
    bool big;
    std::optional<uint32_t> U16(uint64_t at) const
    {
        if (at + 2 > b.size()) return std::nullopt;
        return big ? uint32_t(b[at] << 8 | b[at + 1]) : uint32_t(b[at + 1] << 8 | b[at]);
    }
    std::optional<uint32_t> U32(uint64_t at) const
    {
        if (at + 4 > b.size()) return std::nullopt;
        const uint8_t* p = b.data() + at;
        return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

} // namespace

std::vector<uint8_t> ExifBlockOf(std::span<const uint8_t> payload)
{
    if (IsTiffHeader(payload)) return {payload.begin(), payload.end()};
    if (HasExifHeader(payload) && IsTiffHeader(payload.subspan(6))) return {payload.begin() + 6, payload.end()};
    if (payload.size() >= 4) {
        // ISO BMFF Exif item / JPEG XL Exif box: a big-endian offset to the
        // TIFF header from just after itself (usually 6, over "Exif\0\0").
        const uint64_t offset = uint64_t(payload[0]) << 24 | uint64_t(payload[1]) << 16 | uint64_t(payload[2]) << 8 |
                                payload[3];
        if (offset <= payload.size() - 4) {
            const auto rest = payload.subspan(4 + size_t(offset));
            if (IsTiffHeader(rest)) return {rest.begin(), rest.end()};
        }
        // Writers that leave the offset 0 but keep the "Exif\0\0" header.
        const auto rest = payload.subspan(4);
        if (HasExifHeader(rest) && IsTiffHeader(rest.subspan(6))) return {rest.begin() + 6, rest.end()};
    }
    return {};
}

std::optional<Orientation> ExifOrientation(std::span<const uint8_t> tiff)
{
    if (!IsTiffHeader(tiff)) return std::nullopt;
    const TiffReader r{tiff, tiff[0] == 'M'};
    const auto ifd = r.U32(4);
    if (!ifd) return std::nullopt;
    const auto count = r.U16(*ifd);
    if (!count) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint64_t entry = uint64_t(*ifd) + 2 + uint64_t(i) * 12;
        const auto tag = r.U16(entry);
        if (!tag) return std::nullopt;
        if (*tag != 0x0112) continue;
        const auto type = r.U16(entry + 2);
        // SHORT as the standard says; some writers use LONG.
        std::optional<uint32_t> value;
        if (type == 3u) value = r.U16(entry + 8);
        else if (type == 4u) value = r.U32(entry + 8);
        if (!value || *value < 1 || *value > 8) return std::nullopt;
        return OrientationFromTag(*value);
    }
    return std::nullopt;
}

std::vector<uint8_t> ExifBlockOfJpeg(std::span<const uint8_t> jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF) return {};
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {}; // scan data or end: no more metadata
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size()) return {};
        const auto body = jpeg.subspan(pos + 4, length - 2);
        if (marker == 0xE1 && HasExifHeader(body) && IsTiffHeader(body.subspan(6)))
            return {body.begin() + 6, body.end()};
        pos += 2 + length;
    }
    return {};
}

} // namespace telvarin::formats
