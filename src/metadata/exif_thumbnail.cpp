#include "metadata/exif_thumbnail.h"

#include <cstring>

namespace telvarin::metadata {
namespace {

// The frame headers (SOF0 to SOF15 without DHT, JPG and DAC).
bool isFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool standsAlone(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

class Tiff {
public:
    explicit Tiff(std::span<const std::uint8_t> bytes) : bytes_(bytes)
    {
        if (bytes.size() >= 8 && std::memcmp(bytes.data(), "II*\0", 4) == 0) valid_ = true;
        else if (bytes.size() >= 8 && std::memcmp(bytes.data(), "MM\0*", 4) == 0) valid_ = bigEndian_ = true;
    }
    bool valid() const { return valid_; }
    // Values at an offset, when wholly inside the block.
    std::optional<std::uint32_t> u16(std::uint64_t at) const
    {
        if (at + 2 > bytes_.size()) return std::nullopt;
        const std::uint8_t* p = bytes_.data() + at;
        return bigEndian_ ? std::uint32_t(p[0] << 8 | p[1]) : std::uint32_t(p[1] << 8 | p[0]);
    }
    std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (at + 4 > bytes_.size()) return std::nullopt;
        const std::uint8_t* p = bytes_.data() + at;
        return bigEndian_ ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                          : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
    }
    // An entry's value of type SHORT (3) or LONG (4), count 1.
    std::optional<std::uint32_t> number(std::uint64_t entry) const
    {
        const auto type = u16(entry + 2);
        if (type == 3u) return u16(entry + 8);
        if (type == 4u) return u32(entry + 8);
        return std::nullopt;
    }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool valid_ = false;
    bool bigEndian_ = false;
};

constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kCompressionTag = 0x0103;
constexpr std::uint32_t kThumbnailOffsetTag = 0x0201;
constexpr std::uint32_t kThumbnailLengthTag = 0x0202;
constexpr std::uint32_t kJpegCompression = 6;

} // namespace

JpegHead ReadJpegHead(std::span<const std::uint8_t> bytes)
{
    JpegHead head;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return head;
    std::size_t at = 2;
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xFF) return head;  // not a marker where one must be
        std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte before the marker
            ++at;
            continue;
        }
        at += 2;
        if (standsAlone(marker)) continue;
        if (marker == 0xDA || marker == 0xD9) return head;  // scan data or the end: no frame header seen
        if (at + 2 > bytes.size()) return head;
        const std::size_t length = std::size_t(bytes[at]) << 8 | bytes[at + 1];
        if (length < 2 || at + length > bytes.size()) return head;
        const std::span<const std::uint8_t> payload = bytes.subspan(at + 2, length - 2);
        if (marker == 0xE1 && head.tiff.empty() && payload.size() > 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0)
            head.tiff = payload.subspan(6);
        if (isFrameHeader(marker)) {
            if (payload.size() >= 5) {
                head.height = std::uint32_t(payload[1]) << 8 | payload[2];
                head.width = std::uint32_t(payload[3]) << 8 | payload[4];
            }
            return head;
        }
        at += length;
    }
    return head;
}

std::optional<ExifThumbnail> FindExifThumbnail(std::span<const std::uint8_t> tiffBytes)
{
    const Tiff tiff(tiffBytes);
    if (!tiff.valid()) return std::nullopt;
    ExifThumbnail out;
    const auto ifd0 = tiff.u32(4);
    if (!ifd0) return std::nullopt;
    const auto count0 = tiff.u16(*ifd0);
    if (!count0) return std::nullopt;
    for (std::uint32_t i = 0; i < *count0; ++i) {
        const std::uint64_t entry = std::uint64_t(*ifd0) + 2 + 12 * std::uint64_t(i);
        if (tiff.u16(entry) == kOrientationTag) {
            const auto value = tiff.number(entry);
            if (value && *value >= 1 && *value <= 8) out.orientation = static_cast<std::uint16_t>(*value);
        }
    }
    const auto ifd1 = tiff.u32(std::uint64_t(*ifd0) + 2 + 12 * std::uint64_t(*count0));
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0) return std::nullopt;
    const auto count1 = tiff.u16(*ifd1);
    if (!count1) return std::nullopt;
    std::optional<std::uint32_t> offset, length, compression;
    for (std::uint32_t i = 0; i < *count1; ++i) {
        const std::uint64_t entry = std::uint64_t(*ifd1) + 2 + 12 * std::uint64_t(i);
        const auto tag = tiff.u16(entry);
        if (!tag) return std::nullopt;
        if (*tag == kThumbnailOffsetTag) offset = tiff.number(entry);
        else if (*tag == kThumbnailLengthTag) length = tiff.number(entry);
        else if (*tag == kCompressionTag) compression = tiff.number(entry);
    }
    if (!offset || !length || *length < 4) return std::nullopt;
    if (compression && *compression != kJpegCompression) return std::nullopt;
    if (std::uint64_t(*offset) + *length > tiffBytes.size()) return std::nullopt;
    out.jpeg = tiffBytes.subspan(*offset, *length);
    if (out.jpeg[0] != 0xFF || out.jpeg[1] != 0xD8) return std::nullopt;
    return out;
}

} // namespace telvarin::metadata
