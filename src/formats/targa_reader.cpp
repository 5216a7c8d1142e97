#include "formats/targa_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace telvarin::formats::targa {

using namespace support;

namespace {

struct Header {
    uint8_t idLength, mapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapBits;
    uint16_t width, height;
    uint8_t depth, descriptor;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 18) return std::nullopt;
    Header h{};
    h.idLength = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = uint16_t(b[3] | (b[4] << 8));
    h.mapLength = uint16_t(b[5] | (b[6] << 8));
    h.mapBits = b[7];
    h.width = uint16_t(b[12] | (b[13] << 8));
    h.height = uint16_t(b[14] | (b[15] << 8));
    h.depth = b[16];
    h.descriptor = b[17];
    if (h.mapType > 1 || h.width == 0 || h.height == 0) return std::nullopt;
    if (h.mapType == 1 && h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32)
        return std::nullopt;
    switch (h.imageType & ~8) {
    case 1:
        if (h.mapType != 1 || (h.depth != 8 && h.depth != 16)) return std::nullopt;
        break;
    case 2:
        if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return std::nullopt;
        break;
    case 3:
        if (h.depth != 8 && h.depth != 16) return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    if (h.imageType > 11) return std::nullopt;
    return h;
}

// 5-5-5 pixel (little-endian word) to RGBA; bit 15 is alpha when used.
std::array<uint8_t, 4> from555(uint16_t v, bool useAlpha)
{
    auto c = [](unsigned x) { return uint8_t((x << 3) | (x >> 2)); };
    return {c((v >> 10) & 31), c((v >> 5) & 31), c(v & 31),
            uint8_t(useAlpha ? ((v & 0x8000) ? 255 : 0) : 255)};
}

std::array<uint8_t, 4> colour(const uint8_t* p, unsigned bytes, bool useAlpha)
{
    switch (bytes) {
    case 2: return from555(uint16_t(p[0] | (p[1] << 8)), useAlpha);
    case 3: return {p[2], p[1], p[0], 255};
    default: return {p[2], p[1], p[0], useAlpha ? p[3] : uint8_t(255)};
    }
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    HeaderFacts f;
    f.width = h->width;
    f.height = h->height;
    f.bitsPerPixel = h->depth;
    f.packing = (h->imageType & 8) ? Packing::RunLength : Packing::None;
    unsigned alphaBits = h->descriptor & 15;
    switch (h->imageType & ~8) {
    case 1:
        f.scheme = Scheme::Indexed;
        f.bitsPerSample = h->depth;
        f.samplesPerPixel = 1;
        break;
    case 2:
        f.scheme = alphaBits ? Scheme::Rgba : Scheme::Rgb;
        f.bitsPerSample = h->depth >= 24 ? 8 : 5;
        f.samplesPerPixel = alphaBits ? 4 : 3;
        break;
    default:
        f.scheme = h->depth == 16 ? Scheme::GreyAlpha : Scheme::Grey;
        f.bitsPerSample = 8;
        f.samplesPerPixel = h->depth / 8;
        break;
    }
    return f;
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    ByteCursor in(bytes, kShortName);
    in.seek(18);
    in.skip(h->idLength);

    const unsigned alphaBits = h->descriptor & 15;
    const unsigned pixelBytes = (h->depth + 7) / 8;
    const unsigned kind = h->imageType & ~8;

    // The colour map is read whenever present (a true-colour file may carry one
    // that it does not use); entries start at mapFirst.
    std::vector<std::array<uint8_t, 4>> palette;
    if (h->mapType == 1) {
        const unsigned entryBytes = (h->mapBits + 7) / 8;
        auto map = in.take(uint64_t(h->mapLength) * entryBytes);
        palette.assign(size_t(h->mapFirst) + h->mapLength, {0, 0, 0, 255});
        const bool mapAlpha = (h->mapBits == 32) || (h->mapBits == 16 && alphaBits == 1);
        for (unsigned i = 0; i < h->mapLength; ++i)
            palette[h->mapFirst + i] = colour(map.data() + size_t(i) * entryBytes, entryBytes, mapAlpha);
    }

    // Each run-length packet of at most 128 pixels takes a count byte and a
    // pixel at least.
    const uint64_t pixelTotal = uint64_t(h->width) * h->height;
    in.require((h->imageType & 8) ? product(ceilDiv(pixelTotal, 128), 1 + pixelBytes) : product(pixelTotal, pixelBytes));

    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    const size_t pixelCount = size_t(h->width) * h->height;
    const size_t dataBytes = ctx.buffer(pixelCount, pixelBytes);

    // Pixel values in file order; run-length packets may cross rows.
    std::vector<uint8_t> raw;
    if (h->imageType & 8) {
        report(ctx, Stage::LoadingData, 0);
        raw.resize(dataBytes);
        size_t done = 0;
        while (done < dataBytes) {
            uint8_t packet = in.u8();
            size_t count = size_t(packet & 0x7F) + 1;
            size_t bytesOut = std::min(count * pixelBytes, dataBytes - done);
            if (packet & 0x80) {
                auto value = in.take(pixelBytes);
                for (size_t k = 0; k < bytesOut; k += pixelBytes)
                    std::memcpy(raw.data() + done + k, value.data(), pixelBytes);
            } else {
                auto values = in.take(count * pixelBytes);
                std::memcpy(raw.data() + done, values.data(), bytesOut);
            }
            done += bytesOut;
        }
    } else {
        auto values = in.take(dataBytes);
        raw.assign(values.begin(), values.end());
    }

    const bool topDown = h->descriptor & 0x20;
    const bool rightToLeft = h->descriptor & 0x10;
    const bool useAlpha = (h->depth == 32 && alphaBits > 0) || (h->depth == 16 && alphaBits == 1);
    image.hasAlpha = useAlpha || (kind == 3 && h->depth == 16) ||
                     (kind == 1 && (h->mapBits == 32 || (h->mapBits == 16 && alphaBits == 1)));
    RowReporter rows(ctx, h->height);
    for (uint32_t r = 0; r < h->height; ++r) {
        uint32_t y = topDown ? r : h->height - 1 - r;
        uint8_t* out = image.row(y);
        const uint8_t* src = raw.data() + size_t(r) * h->width * pixelBytes;
        for (uint32_t c = 0; c < h->width; ++c, src += pixelBytes) {
            uint32_t x = rightToLeft ? h->width - 1 - c : c;
            std::array<uint8_t, 4> px;
            if (kind == 1) {
                unsigned index = pixelBytes == 2 ? unsigned(src[0] | (src[1] << 8)) : src[0];
                px = index < palette.size() ? palette[index] : std::array<uint8_t, 4>{0, 0, 0, 255};
            } else if (kind == 3) {
                px = {src[0], src[0], src[0], pixelBytes == 2 ? src[1] : uint8_t(255)};
            } else {
                px = colour(src, pixelBytes, useAlpha);
            }
            std::memcpy(out + size_t(x) * 4, px.data(), 4);
        }
        rows.rowsDone(r + 1);
    }
    return image;
}


bool signature(std::span<const uint8_t> bytes)
{
    return parse(bytes).has_value();
}

}  // namespace telvarin::formats::targa

namespace telvarin::formats {

bool TTargaGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return targa::signature(bytes);
}

std::optional<support::HeaderFacts> TTargaGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return targa::readHeader(bytes);
}

support::RgbaImage TTargaGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return targa::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreateTargaGraphic()
{
    return std::make_unique<TTargaGraphic>();
}

}  // namespace telvarin::formats
