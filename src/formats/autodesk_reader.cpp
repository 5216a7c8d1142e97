#include "formats/autodesk_reader.h"

namespace telvarin::formats::autodesk {

using namespace support;

namespace {

struct Header {
    uint16_t width, height;
    uint8_t depth, compression;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 32) return std::nullopt;
    auto le16 = [&](size_t o) { return uint16_t(b[o] | (b[o + 1] << 8)); };
    if (le16(0) != 0x9119) return std::nullopt;
    Header h{le16(2), le16(4), b[10], b[11]};
    if (h.width == 0 || h.height == 0 || h.depth != 8 || h.compression != 0) return std::nullopt;
    return h;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    return sampleFacts(h->width, h->height, 8, 1, Scheme::Indexed);
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    ByteCursor in(bytes, kShortName);
    in.seek(32);
    auto map = in.take(768);
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = scaleTo8(map[i] & 63, 63);

    in.require(product(h->width, h->height));

    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    RowReporter rows(ctx, h->height);
    for (uint32_t y = 0; y < h->height; ++y) {
        auto src = in.take(h->width);
        uint8_t* out = image.row(y);
        for (uint32_t x = 0; x < h->width; ++x) {
            const uint8_t* c = palette + 3 * src[x];
            out[4 * x] = c[0];
            out[4 * x + 1] = c[1];
            out[4 * x + 2] = c[2];
            out[4 * x + 3] = 255;
        }
        rows.rowsDone(y + 1);
    }
    return image;
}


}  // namespace telvarin::formats::autodesk

namespace telvarin::formats {

bool TAutodeskGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return bytes.size() >= 2 && (bytes[0] | (bytes[1] << 8)) == 0x9119;
}

std::optional<support::HeaderFacts> TAutodeskGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return autodesk::readHeader(bytes);
}

support::RgbaImage TAutodeskGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return autodesk::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreateAutodeskGraphic()
{
    return std::make_unique<TAutodeskGraphic>();
}

}  // namespace telvarin::formats
