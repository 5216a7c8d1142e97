#include "formats/sgi_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace telvarin::formats::sgi {

using namespace support;

namespace {

struct Header {
    uint8_t storage, bytesPerChannel;
    uint16_t dimension, xSize, ySize, zSize;
    uint32_t colormap;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 512) return std::nullopt;
    auto be16 = [&](size_t o) { return uint16_t((b[o] << 8) | b[o + 1]); };
    if (be16(0) != 474) return std::nullopt;
    Header h{};
    h.storage = b[2];
    h.bytesPerChannel = b[3];
    h.dimension = be16(4);
    h.xSize = be16(6);
    h.ySize = be16(8);
    h.zSize = be16(10);
    h.colormap = (uint32_t(b[104]) << 24) | (uint32_t(b[105]) << 16) | (uint32_t(b[106]) << 8) | b[107];
    if (h.storage > 1 || (h.bytesPerChannel != 1 && h.bytesPerChannel != 2)) return std::nullopt;
    if (h.dimension < 1 || h.dimension > 3 || h.colormap != 0) return std::nullopt;
    // A one-dimensional file is a single row of one channel.
    if (h.dimension == 1) h.ySize = 1;
    if (h.dimension < 3) h.zSize = 1;
    if (h.xSize == 0 || h.ySize == 0 || h.zSize == 0) return std::nullopt;
    return h;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    static const Scheme schemes[] = {Scheme::Grey, Scheme::GreyAlpha, Scheme::Rgb, Scheme::Rgba};
    return sampleFacts(h->xSize, h->ySize, h->bytesPerChannel * 8u, h->zSize, schemes[std::min<unsigned>(h->zSize, 4) - 1],
                       h->storage ? Packing::RunLength : Packing::None);
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    const uint32_t width = h->xSize, height = h->ySize;
    const unsigned channels = std::min<unsigned>(h->zSize, 4);
    const unsigned bpc = h->bytesPerChannel;

    ByteCursor in(bytes, kShortName);
    const size_t rowBytes = ctx.buffer(width, bpc);
    std::vector<uint8_t> row(rowBytes);

    // RLE files start with the table of row offsets (and lengths), one per row
    // of every channel, channel-major.
    std::vector<uint32_t> starts;
    if (h->storage) {
        const size_t tableSize = ctx.buffer(height, h->zSize, 4);
        in.seek(512);
        if (in.remaining() < 2 * uint64_t(tableSize)) failReadError(kShortName);
        starts.resize(size_t(height) * h->zSize);
        for (auto& s : starts) s = in.be32();
    } else {
        in.seek(512);
        in.require(product(rowBytes, height, channels));
    }
    RgbaImage image;
    allocate(ctx, image, width, height, kShortName);
    image.hasAlpha = channels == 2 || channels == 4;

    RowReporter rows(ctx, height);
    for (uint32_t r = 0; r < height; ++r) {
        uint8_t* out = image.row(height - 1 - r);
        for (unsigned z = 0; z < channels; ++z) {
            if (h->storage) {
                in.seek(starts[size_t(z) * height + r]);
                size_t o = 0;
                // Each packet's count byte says how many values follow; bit 7
                // marks literal values, a count of 0 ends the row.
                while (o < width) {
                    uint32_t c = bpc == 2 ? in.be16() : in.u8();
                    uint32_t count = c & 0x7F;
                    if (count == 0) break;
                    if (c & 0x80) {
                        auto src = in.take(uint64_t(count) * bpc);
                        size_t n = std::min<size_t>(count, width - o);
                        std::memcpy(row.data() + o * bpc, src.data(), n * bpc);
                        o += n;
                    } else {
                        auto value = in.take(bpc);
                        size_t n = std::min<size_t>(count, width - o);
                        for (size_t k = 0; k < n; ++k)
                            std::memcpy(row.data() + (o + k) * bpc, value.data(), bpc);
                        o += n;
                    }
                }
                std::fill(row.begin() + o * bpc, row.end(), 0);
            } else {
                in.seek(512 + (uint64_t(z) * height + r) * rowBytes);
                auto src = in.take(rowBytes);
                std::memcpy(row.data(), src.data(), rowBytes);
            }
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t v = row[size_t(x) * bpc];   // high byte of big-endian 16-bit values
                uint8_t* px = out + size_t(x) * 4;
                if (channels <= 2) {
                    if (z == 0) px[0] = px[1] = px[2] = v;
                    else px[3] = v;
                } else {
                    px[z] = v;
                }
            }
        }
        if (!image.hasAlpha)
            for (uint32_t x = 0; x < width; ++x) out[size_t(x) * 4 + 3] = 255;
        rows.rowsDone(r + 1);
    }
    return image;
}


}  // namespace telvarin::formats::sgi

namespace telvarin::formats {

bool TSGIGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return bytes.size() >= 2 && ((bytes[0] << 8) | bytes[1]) == 474;
}

std::optional<support::HeaderFacts> TSGIGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return sgi::readHeader(bytes);
}

support::RgbaImage TSGIGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return sgi::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreateSGIGraphic()
{
    return std::make_unique<TSGIGraphic>();
}

}  // namespace telvarin::formats
