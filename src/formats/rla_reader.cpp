#include "formats/rla_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace telvarin::formats::rla {

using namespace support;

namespace {

constexpr size_t kHeaderSize = 740;

struct Header {
    uint32_t width, height;
    uint16_t colourChannels, matteChannels, channelBits, matteBits;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < kHeaderSize) return std::nullopt;
    auto s16 = [&](size_t o) { return int(int16_t(uint16_t((b[o] << 8) | b[o + 1]))); };
    const int left = s16(8), right = s16(10), bottom = s16(12), top = s16(14);
    if (right < left || top < bottom) return std::nullopt;
    Header h{uint32_t(right - left + 1), uint32_t(top - bottom + 1),
             uint16_t(s16(20)), uint16_t(s16(22)), uint16_t(s16(658)), uint16_t(s16(662))};
    if (h.colourChannels < 1 || h.colourChannels > 16 || h.matteChannels > 16) return std::nullopt;
    std::string_view space(reinterpret_cast<const char*>(&b[580]), 32);
    space = space.substr(0, space.find('\0'));
    if (!space.empty() && space != "rgb" && space != "xyz") return std::nullopt;
    return h;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    const bool alpha = h->matteChannels > 0;
    HeaderFacts f = sampleFacts(h->width, h->height, h->channelBits, h->colourChannels + h->matteChannels,
                                h->colourChannels >= 3 ? (alpha ? Scheme::Rgba : Scheme::Rgb) : (alpha ? Scheme::GreyAlpha : Scheme::Grey),
                                Packing::RunLength);
    return f;
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);
    if (h->channelBits != 8 || (h->matteChannels && h->matteBits != 8))
        failUnsupported("The color depth is", kShortName);

    // The offset table, then two length bytes per channel of every line.
    ByteCursor(bytes, kShortName).require(kHeaderSize + product(h->height, 4u + 2u * (h->colourChannels + h->matteChannels)));
    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    image.hasAlpha = h->matteChannels > 0;

    ByteCursor in(bytes, kShortName);
    in.seek(kHeaderSize);
    std::vector<uint32_t> offsets(h->height);
    if (in.remaining() / 4 < h->height) failReadError(kShortName);
    for (auto& o : offsets) o = in.be32();

    const unsigned channels = h->colourChannels + h->matteChannels;
    std::vector<uint8_t> samples(h->width);
    RowReporter rows(ctx, h->height);
    for (uint32_t r = 0; r < h->height; ++r) {
        uint8_t* out = image.row(h->height - 1 - r);
        for (uint32_t x = 0; x < h->width; ++x) out[size_t(x) * 4 + 3] = 255;
        in.seek(offsets[r]);
        for (unsigned c = 0; c < channels; ++c) {
            ByteCursor packed(in.take(in.be16()), kShortName);
            std::fill(samples.begin(), samples.end(), 0);
            // A negative count byte -n introduces n literal bytes; a count n >= 0
            // repeats the next byte n + 1 times.
            size_t x = 0;
            while (x < h->width && !packed.atEnd()) {
                int n = int8_t(packed.u8());
                if (n < 0) {
                    auto src = packed.take(size_t(-n));
                    for (size_t k = 0; k < src.size() && x < h->width; ++k) samples[x++] = src[k];
                } else {
                    uint8_t v = packed.u8();
                    for (int k = 0; k <= n && x < h->width; ++k) samples[x++] = v;
                }
            }
            // Colour channels beyond the third, and mattes beyond the first, are not shown.
            int target = -1;
            if (c < h->colourChannels) {
                if (h->colourChannels < 3 && c == 0) target = 4;   // grey
                else if (c < 3) target = int(c);
            } else if (c == h->colourChannels) {
                target = 3;
            }
            if (target < 0) continue;
            for (uint32_t i = 0; i < h->width; ++i) {
                uint8_t* px = out + size_t(i) * 4;
                if (target == 4) px[0] = px[1] = px[2] = samples[i];
                else px[target] = samples[i];
            }
        }
        rows.rowsDone(r + 1);
    }
    return image;
}


bool signature(std::span<const uint8_t> bytes)
{
    return parse(bytes).has_value();
}

}  // namespace telvarin::formats::rla

namespace telvarin::formats {

bool TRLAGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return rla::signature(bytes);
}

std::optional<support::HeaderFacts> TRLAGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return rla::readHeader(bytes);
}

support::RgbaImage TRLAGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return rla::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreateRLAGraphic()
{
    return std::make_unique<TRLAGraphic>();
}

}  // namespace telvarin::formats
