#include "formats/psd_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/errors.h"

namespace telvarin::formats::psd {

using namespace support;

namespace {

enum Mode : uint16_t { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9 };

struct Header {
    uint16_t channels;
    uint32_t height, width;
    uint16_t depth, mode;
};

unsigned colourChannels(uint16_t mode)
{
    switch (mode) {
    case Rgb: case Lab: return 3;
    case Cmyk: return 4;
    default: return 1;
    }
}

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 26 || std::memcmp(b.data(), "8BPS", 4) != 0) return std::nullopt;
    auto be16 = [&](size_t o) { return uint16_t((b[o] << 8) | b[o + 1]); };
    auto be32 = [&](size_t o) {
        return (uint32_t(b[o]) << 24) | (uint32_t(b[o + 1]) << 16) | (uint32_t(b[o + 2]) << 8) | b[o + 3];
    };
    if (be16(4) != 1) return std::nullopt;
    Header h{be16(12), be32(14), be32(18), be16(22), be16(24)};
    if (h.channels < 1 || h.channels > 56 || h.width == 0 || h.height == 0) return std::nullopt;
    switch (h.mode) {
    case Bitmap:
        if (h.depth != 1) return std::nullopt;
        break;
    case Grey: case Indexed: case Rgb: case Cmyk: case Multichannel: case Duotone: case Lab:
        if (h.depth != 8 && h.depth != 16 && h.depth != 32) return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // Every colour channel of the mode must be stored.
    if (h.channels < colourChannels(h.mode)) return std::nullopt;
    return h;
}

double labF(double t)
{
    constexpr double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

uint8_t toSrgb8(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return uint8_t(std::lround(v * 255));
}

}  // namespace

void labToRgb(double L, double a, double b, uint8_t rgb[3])
{
    // Lab (D50) -> XYZ -> Bradford-adapted linear sRGB (D65).
    double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    double X = 0.96422 * labF(fx), Y = labF(fy), Z = 0.82521 * labF(fz);
    double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
    double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
    double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
    rgb[0] = toSrgb8(r);
    rgb[1] = toSrgb8(g);
    rgb[2] = toSrgb8(bl);
}

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    const bool alpha = h->channels > colourChannels(h->mode);
    Scheme scheme;
    switch (h->mode) {
    case Indexed: scheme = Scheme::Indexed; break;
    case Rgb: scheme = alpha ? Scheme::Rgba : Scheme::Rgb; break;
    case Cmyk: scheme = alpha ? Scheme::Cmyka : Scheme::Cmyk; break;
    case Lab: scheme = Scheme::Lab; break;
    default: scheme = alpha ? Scheme::GreyAlpha : Scheme::Grey; break;
    }
    HeaderFacts f = sampleFacts(h->width, h->height, h->depth, h->channels, scheme);
    // The compression word follows the three variable-length sections.
    ByteCursor in(bytes, kShortName);
    try {
        in.seek(26);
        in.skip(in.be32());
        in.skip(in.be32());
        in.skip(in.be32());
        uint16_t c = in.be16();
        f.packing = c == 0 ? Packing::None : c == 1 ? Packing::PackBits : Packing::Other;
    } catch (const EGraphicError&) {
        f.packing = Packing::Other;
    }
    return f;
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    ByteCursor in(bytes, kShortName);
    in.seek(26);
    auto modeData = in.take(in.be32());
    in.skip(in.be32());   // image resources
    in.skip(in.be32());   // layers and masks
    const uint16_t compression = in.be16();
    if (compression > 1) failUnsupported("The compression scheme is", kShortName);
    if (h->depth == 32) failUnsupported("The color depth is", kShortName);
    if (h->mode == Indexed && modeData.size() < 768) failInvalid(kShortName);

    const unsigned colour = colourChannels(h->mode);
    const bool alpha = h->channels > colour && h->mode != Bitmap && h->mode != Indexed;
    const unsigned used = std::min<unsigned>(h->channels, colour + (alpha ? 1 : 0));

    // Raw planes have a fixed size; packed ones their table of row lengths and
    // at least two bytes per 128 bytes of row.
    const uint64_t storedRow = h->depth == 1 ? ceilDiv(h->width, 8) : product(h->width, h->depth / 8);
    in.require(compression == 0 ? product(storedRow, h->height, used)
                                : product(h->height, h->channels, 2) +
                                      product(h->height, used, product(ceilDiv(storedRow, 128), 2)));

    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    image.hasAlpha = alpha;
    const size_t rowBytes = h->depth == 1 ? (size_t(h->width) + 7) / 8 : ctx.buffer(h->width, h->depth / 8);
    const size_t planeBytes = ctx.buffer(rowBytes, h->height);
    std::vector<uint8_t> planes(ctx.buffer(planeBytes, used));

    report(ctx, Stage::LoadingData, 0);
    if (compression == 0) {
        for (unsigned c = 0; c < used; ++c) {
            auto src = in.take(planeBytes);
            std::memcpy(planes.data() + c * planeBytes, src.data(), planeBytes);
        }
    } else {
        // Byte counts of every row of every channel, then the packed rows.
        const size_t rowsTotal = ctx.buffer(h->height, h->channels);
        std::vector<uint16_t> counts(rowsTotal);
        for (auto& c : counts) c = in.be16();
        for (unsigned c = 0; c < used; ++c) {
            for (uint32_t y = 0; y < h->height; ++y) {
                size_t count = counts[size_t(c) * h->height + y];
                ByteCursor rowIn(in.take(count), kShortName);
                unpackBits(rowIn, {planes.data() + c * planeBytes + y * rowBytes, rowBytes});
            }
        }
    }
    report(ctx, Stage::LoadingData, 100);

    const unsigned step = h->depth == 16 ? 2 : 1;
    RowReporter rows(ctx, h->height);
    for (uint32_t y = 0; y < h->height; ++y) {
        uint8_t* out = image.row(y);
        auto sample = [&](unsigned c, uint32_t x) {
            return planes[c * planeBytes + y * rowBytes + size_t(x) * step];
        };
        for (uint32_t x = 0; x < h->width; ++x) {
            uint8_t* px = out + size_t(x) * 4;
            px[3] = alpha ? sample(colour, x) : 255;
            switch (h->mode) {
            case Bitmap: {
                uint8_t bit = (planes[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                px[0] = px[1] = px[2] = bit ? 0 : 255;
                break;
            }
            case Indexed: {
                uint8_t i = sample(0, x);
                px[0] = modeData[i];
                px[1] = modeData[256 + i];
                px[2] = modeData[512 + i];
                break;
            }
            case Rgb:
                px[0] = sample(0, x);
                px[1] = sample(1, x);
                px[2] = sample(2, x);
                break;
            case Cmyk: {
                // Stored values are inverted (255 = no ink).
                unsigned k = sample(3, x);
                for (unsigned c = 0; c < 3; ++c) px[c] = uint8_t((sample(c, x) * k + 127) / 255);
                break;
            }
            case Lab: {
                uint8_t rgb[3];
                labToRgb(sample(0, x) * 100.0 / 255.0, double(sample(1, x)) - 128, double(sample(2, x)) - 128, rgb);
                px[0] = rgb[0];
                px[1] = rgb[1];
                px[2] = rgb[2];
                break;
            }
            default:
                px[0] = px[1] = px[2] = sample(0, x);
                break;
            }
        }
        rows.rowsDone(y + 1);
    }
    return image;
}


}  // namespace telvarin::formats::psd

namespace telvarin::formats {

bool TPSDGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
}

std::optional<support::HeaderFacts> TPSDGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return psd::readHeader(bytes);
}

support::RgbaImage TPSDGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return psd::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreatePSDGraphic()
{
    return std::make_unique<TPSDGraphic>();
}

}  // namespace telvarin::formats
