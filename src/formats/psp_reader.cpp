#include "formats/psp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "formats/errors.h"

namespace telvarin::formats::psp {

using namespace support;

namespace {

constexpr char kSignature[32] = "Paint Shop Pro Image File\n\x1a\0\0\0\0";
enum BlockId : uint16_t { ImageBlock = 0, ColorBlock = 2, LayerStartBlock = 3, LayerBlock = 4, ChannelBlock = 5 };
enum Compression : uint16_t { None = 0, Rle = 1, Lz77 = 2 };

struct Attributes {
    uint32_t width = 0, height = 0;
    double resolution = 0;
    uint8_t metric = 0;
    uint16_t compression = 0, depth = 0;
    bool greyscale = false;
};

struct BlockHeader {
    uint16_t id;
    uint32_t initialLength;   // version 3 only: length of the block's first chunk
    uint32_t totalLength;
    size_t dataStart;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : in_(bytes, kShortName) {}

    // Signature and version; false when the bytes are not a PSP file.
    bool start()
    {
        if (in_.size() < 36 || std::memcmp(in_.bytes().data(), kSignature, 32) != 0) return false;
        in_.seek(32);
        major_ = in_.le16();
        in_.le16();
        return major_ >= 3;
    }

    BlockHeader block()
    {
        auto tag = in_.take(4);
        if (std::memcmp(tag.data(), "~BK\0", 4) != 0) failInvalid(kShortName);
        BlockHeader b{};
        b.id = in_.le16();
        if (major_ < 4) {
            b.initialLength = in_.le32();
            b.totalLength = in_.le32();
        } else {
            b.totalLength = in_.le32();
        }
        b.dataStart = in_.position();
        if (b.totalLength > in_.remaining()) failReadError(kShortName);
        return b;
    }

    Attributes attributes(const BlockHeader& b)
    {
        Attributes a;
        if (major_ >= 4) in_.skip(4);
        a.width = in_.le32();
        a.height = in_.le32();
        a.resolution = in_.leDouble();
        a.metric = in_.u8();
        a.compression = in_.le16();
        a.depth = in_.le16();
        in_.skip(2 + 4);   // plane count, colour count
        a.greyscale = in_.u8() != 0;
        in_.seek(b.dataStart + b.totalLength);
        return a;
    }

    unsigned major() const { return major_; }
    ByteCursor& in() { return in_; }

private:
    ByteCursor in_;
    unsigned major_ = 0;
};

std::optional<Attributes> readAttributes(std::span<const uint8_t> bytes)
{
    try {
        Reader r(bytes);
        if (!r.start()) return std::nullopt;
        BlockHeader b = r.block();
        if (b.id != ImageBlock) return std::nullopt;
        Attributes a = r.attributes(b);
        if (a.width == 0 || a.height == 0) return std::nullopt;
        return a;
    } catch (const EGraphicError&) {
        return std::nullopt;
    }
}

void inflateChannel(std::span<const uint8_t> packed, std::span<uint8_t> out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) failCompression("LZ77 decompression error.");
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The stream must end exactly when the channel is full.
    if (rc != Z_STREAM_END || z.avail_out != 0) failCompression("LZ77 decompression error.");
}

// Run-length packets: a count above 128 repeats the next byte (count - 128)
// times, otherwise `count` literal bytes follow.
void unpackRle(ByteCursor& in, std::span<uint8_t> out)
{
    size_t o = 0;
    while (o < out.size()) {
        unsigned count = in.u8();
        if (count > 128) {
            uint8_t v = in.u8();
            size_t n = std::min<size_t>(count - 128, out.size() - o);
            std::memset(out.data() + o, v, n);
            o += n;
        } else {
            auto src = in.take(count);
            size_t n = std::min<size_t>(count, out.size() - o);
            std::memcpy(out.data() + o, src.data(), n);
            o += n;
            if (count == 0 && in.atEnd()) failReadError(kShortName);
        }
    }
}

struct Rect {
    int32_t left, top, right, bottom;
};

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto a = readAttributes(bytes);
    if (!a) return std::nullopt;
    HeaderFacts f;
    f.width = a->width;
    f.height = a->height;
    f.bitsPerPixel = a->depth;
    f.bitsPerSample = a->depth == 24 ? 8 : a->depth;
    f.samplesPerPixel = a->depth == 24 ? 3 : 1;
    f.scheme = a->depth == 24 ? Scheme::Rgb : a->greyscale ? Scheme::Grey : Scheme::Indexed;
    f.packing = a->compression == None ? Packing::None
              : a->compression == Rle  ? Packing::RunLength
              : a->compression == Lz77 ? Packing::Lz77
                                       : Packing::Other;
    const double scale = a->metric == 2 ? 2.54 : 1.0;   // centimetres to inches
    f.xResolution = f.yResolution = a->resolution * scale;
    return f;
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    Reader r(bytes);
    if (!r.start()) failInvalid(kShortName);
    BlockHeader first = r.block();
    if (first.id != ImageBlock) failInvalid(kShortName);
    const Attributes a = r.attributes(first);
    if (a.width == 0 || a.height == 0) failInvalid(kShortName);
    if (a.compression > Lz77) failUnsupported("The compression scheme is", kShortName);
    if (a.depth != 24 && a.depth != 8) failUnsupported("The color depth is", kShortName);

    RgbaImage image;
    allocate(ctx, image, a.width, a.height, kShortName);
    Palette256 palette = greyPalette();

    ByteCursor& in = r.in();
    const bool v4 = r.major() >= 4;
    report(ctx, Stage::LoadingData, 0);
    while (!in.atEnd()) {
        BlockHeader b = r.block();
        const size_t blockEnd = b.dataStart + b.totalLength;
        if (b.id == ColorBlock) {
            if (v4) in.skip(4);
            uint32_t count = std::min<uint32_t>(in.le32(), 256);
            for (uint32_t i = 0; i < count; ++i) {
                auto e = in.take(4);   // blue, green, red, reserved
                palette[i] = {e[2], e[1], e[0]};
            }
        } else if (b.id == LayerStartBlock) {
            while (in.position() < blockEnd) {
                BlockHeader layer = r.block();
                const size_t layerEnd = layer.dataStart + layer.totalLength;
                if (layer.id != LayerBlock) {
                    in.seek(layerEnd);
                    continue;
                }
                // Layer information chunk.
                size_t infoEnd = 0;
                if (v4) {
                    uint32_t chunk = in.le32();
                    infoEnd = layer.dataStart + chunk;
                    in.skip(in.le16());   // name
                } else {
                    in.skip(256);
                }
                in.u8();   // layer type
                in.skip(16);   // image rectangle
                Rect saved{in.leS32(), in.leS32(), in.leS32(), in.leS32()};
                const uint8_t opacity = in.u8();
                in.u8();   // blending mode
                const bool visible = in.u8() != 0;
                if (v4) {
                    in.seek(infoEnd);
                    uint32_t bitmapChunk = in.le32();
                    size_t bitmapStart = in.position() - 4;
                    in.seek(bitmapStart + std::max<uint32_t>(bitmapChunk, 4));
                } else {
                    in.seek(layer.dataStart + layer.initialLength);
                }

                const int64_t lw = int64_t(saved.right) - saved.left;
                const int64_t lh = int64_t(saved.bottom) - saved.top;
                const bool empty = lw <= 0 || lh <= 0;
                // Colour channels and mask of this layer, one byte per pixel each.
                std::vector<uint8_t> planes[4];
                while (in.position() < layerEnd) {
                    BlockHeader ch = r.block();
                    const size_t chEnd = ch.dataStart + ch.totalLength;
                    if (ch.id != ChannelBlock || empty) {
                        in.seek(chEnd);
                        continue;
                    }
                    size_t dataStart;
                    uint32_t compressed, uncompressed;
                    uint16_t bitmapType, channelType;
                    if (v4) {
                        uint32_t chunk = in.le32();
                        compressed = in.le32();
                        uncompressed = in.le32();
                        bitmapType = in.le16();
                        channelType = in.le16();
                        dataStart = ch.dataStart + chunk;
                    } else {
                        compressed = in.le32();
                        uncompressed = in.le32();
                        bitmapType = in.le16();
                        channelType = in.le16();
                        dataStart = ch.dataStart + ch.initialLength;
                    }
                    int slot = bitmapType == 1 ? 3 : bitmapType == 0 && channelType <= 3
                                   ? (channelType == 0 ? 0 : channelType - 1) : -1;
                    if (slot < 0) {
                        in.seek(chEnd);
                        continue;
                    }
                    const size_t pixels = ctx.buffer(uint64_t(lw), uint64_t(lh));
                    std::vector<uint8_t> raw(pixels);
                    in.seek(dataStart);
                    auto packed = in.take(compressed);
                    if (a.compression == Lz77) {
                        inflateChannel(packed, raw);
                    } else if (a.compression == Rle) {
                        ByteCursor rle(packed, kShortName);
                        unpackRle(rle, raw);
                    } else {
                        // Uncompressed rows are padded to four bytes.
                        const size_t stride = (size_t(lw) + 3) / 4 * 4;
                        const size_t stored = uncompressed >= stride * size_t(lh) ? stride : size_t(lw);
                        ByteCursor rows(packed, kShortName);
                        for (int64_t y = 0; y < lh; ++y) {
                            auto row = rows.take(stored);
                            std::memcpy(raw.data() + size_t(y) * size_t(lw), row.data(), size_t(lw));
                        }
                    }
                    planes[slot] = std::move(raw);
                    in.seek(chEnd);
                }
                in.seek(layerEnd);
                if (empty || !visible || planes[0].empty()) continue;

                // Draw the layer over what is below it.
                for (int64_t y = 0; y < lh; ++y) {
                    const int64_t iy = saved.top + y;
                    if (iy < 0 || iy >= int64_t(a.height)) continue;
                    uint8_t* out = image.row(uint32_t(iy));
                    for (int64_t x = 0; x < lw; ++x) {
                        const int64_t ix = saved.left + x;
                        if (ix < 0 || ix >= int64_t(a.width)) continue;
                        const size_t i = size_t(y) * size_t(lw) + size_t(x);
                        uint8_t src[3];
                        if (a.depth == 24) {
                            for (int c = 0; c < 3; ++c) src[c] = planes[c].empty() ? 0 : planes[c][i];
                        } else {
                            const auto& p = palette[planes[0][i]];
                            if (a.greyscale) src[0] = src[1] = src[2] = planes[0][i];
                            else std::memcpy(src, p.data(), 3);
                        }
                        const unsigned mask = planes[3].empty() ? 255 : planes[3][i];
                        const unsigned sa = (mask * opacity + 127) / 255;
                        uint8_t* d = out + size_t(ix) * 4;
                        const unsigned da = d[3];
                        const unsigned oa = sa + (da * (255 - sa) + 127) / 255;
                        for (int c = 0; c < 3; ++c) {
                            d[c] = oa ? uint8_t((src[c] * sa * 255 + d[c] * da * (255 - sa) + (oa * 255) / 2) / (oa * 255))
                                      : 0;
                        }
                        d[3] = uint8_t(oa);
                    }
                }
            }
        }
        in.seek(blockEnd);
    }
    report(ctx, Stage::LoadingData, 100);

    image.hasAlpha = false;
    const auto& pixels = image.bitmap->pixels();
    for (size_t i = 3; i < pixels.size() && !image.hasAlpha; i += 4) image.hasAlpha = pixels[i] != 255;
    RowReporter rows(ctx, a.height);
    rows.rowsDone(a.height);
    return image;
}


bool signature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 32 && std::memcmp(bytes.data(), kSignature, 32) == 0;
}

}  // namespace telvarin::formats::psp

namespace telvarin::formats {

bool TPSPGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return psp::signature(bytes);
}

std::optional<support::HeaderFacts> TPSPGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return psp::readHeader(bytes);
}

support::RgbaImage TPSPGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return psp::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreatePSPGraphic()
{
    return std::make_unique<TPSPGraphic>();
}

}  // namespace telvarin::formats
