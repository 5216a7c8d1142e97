#include "formats/eps_reader.h"

namespace telvarin::formats::eps {

std::optional<std::span<const uint8_t>> tiffPreview(std::span<const uint8_t> b)
{
    if (b.size() < 30) return std::nullopt;
    auto le32 = [&](size_t o) {
        return uint32_t(b[o]) | (uint32_t(b[o + 1]) << 8) | (uint32_t(b[o + 2]) << 16) | (uint32_t(b[o + 3]) << 24);
    };
    if (le32(0) != 0xC6D3D0C5u) return std::nullopt;
    const uint64_t offset = le32(20), length = le32(24);
    // The preview must lie wholly inside the file.
    if (length == 0 || offset < 30 || offset > b.size() || length > b.size() - offset) return std::nullopt;
    return b.subspan(size_t(offset), size_t(length));
}

}  // namespace telvarin::formats::eps
