#include "formats/pcx_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace telvarin::formats::pcx {

using namespace support;

namespace {

struct Header {
    uint8_t manufacturer, version, encoding, bitsPerPixel;
    uint16_t xMin, yMin, xMax, yMax, hDpi, vDpi;
    const uint8_t* egaPalette;
    uint8_t planes;
    uint16_t bytesPerLine;
    uint32_t width() const { return uint32_t(xMax) - xMin + 1; }
    uint32_t height() const { return uint32_t(yMax) - yMin + 1; }
};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 128) return std::nullopt;
    Header h{};
    h.manufacturer = b[0];
    h.version = b[1];
    h.encoding = b[2];
    h.bitsPerPixel = b[3];
    h.xMin = le16(&b[4]);
    h.yMin = le16(&b[6]);
    h.xMax = le16(&b[8]);
    h.yMax = le16(&b[10]);
    h.hDpi = le16(&b[12]);
    h.vDpi = le16(&b[14]);
    h.egaPalette = &b[16];
    h.planes = b[65];
    h.bytesPerLine = le16(&b[66]);
    if (h.manufacturer != 10 && h.manufacturer != 205) return std::nullopt;
    if (h.encoding > 1 || h.xMax < h.xMin || h.yMax < h.yMin) return std::nullopt;
    if (h.bitsPerPixel == 0 || h.planes == 0) return std::nullopt;
    return h;
}

bool supportedLayout(const Header& h)
{
    switch (h.bitsPerPixel) {
    case 1: return h.planes <= 4;
    case 2:
    case 4: return h.planes == 1;
    case 8: return h.planes == 1 || h.planes == 3 || h.planes == 4;
    default: return false;
    }
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    HeaderFacts f;
    f.width = h->width();
    f.height = h->height();
    f.bitsPerSample = h->bitsPerPixel;
    f.samplesPerPixel = h->planes;
    f.bitsPerPixel = uint32_t(h->bitsPerPixel) * h->planes;
    f.scheme = h->bitsPerPixel == 8 && h->planes == 3 ? Scheme::Rgb
             : h->bitsPerPixel == 8 && h->planes == 4 ? Scheme::Rgba
                                                      : Scheme::Indexed;
    f.packing = h->encoding ? Packing::RunLength : Packing::None;
    f.xResolution = h->hDpi;
    f.yResolution = h->vDpi;
    return f;
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);
    if (!supportedLayout(*h)) failColorFormat(kColorName);

    const uint32_t width = h->width(), height = h->height();
    // A line must hold the picture's width in every plane.
    if (uint64_t(h->bytesPerLine) * 8 < uint64_t(width) * h->bitsPerPixel) failInvalid(kShortName);

    // A run-length pair yields at most 63 bytes.
    const uint64_t dataTotal = product(h->bytesPerLine, h->planes, height);
    ByteCursor(bytes, kShortName).require(128 + (h->encoding ? product(ceilDiv(dataTotal, 63), 2) : dataTotal));

    RgbaImage image;
    allocate(ctx, image, width, height, kShortName);
    const size_t lineBytes = ctx.buffer(h->bytesPerLine, h->planes);
    std::vector<uint8_t> line(lineBytes);

    // The 256-colour palette sits in the last 769 bytes, after the marker 12.
    Palette256 palette{};
    if (h->bitsPerPixel == 8 && h->planes == 1) {
        if (bytes.size() >= 128 + 769 && bytes[bytes.size() - 769] == 12) {
            const uint8_t* p = bytes.data() + bytes.size() - 768;
            for (int i = 0; i < 256; ++i) palette[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
        } else {
            palette = greyPalette();
        }
    } else if (h->bitsPerPixel * h->planes <= 4) {
        for (int i = 0; i < 16; ++i)
            palette[i] = {h->egaPalette[3 * i], h->egaPalette[3 * i + 1], h->egaPalette[3 * i + 2]};
        // Monochrome files often leave the header palette empty: black and white.
        bool empty = std::all_of(h->egaPalette, h->egaPalette + 6, [](uint8_t v) { return v == 0; });
        if (h->bitsPerPixel == 1 && h->planes == 1 && empty) palette[1] = {255, 255, 255};
    }

    ByteCursor in(bytes, kShortName);
    in.seek(128);
    // Runs may continue from one line into the next, so the decoder keeps its
    // state across lines.
    uint8_t runValue = 0;
    size_t runLeft = 0;
    RowReporter rows(ctx, height);
    for (uint32_t y = 0; y < height; ++y) {
        if (h->encoding) {
            size_t o = 0;
            while (o < lineBytes) {
                if (runLeft == 0) {
                    uint8_t c = in.u8();
                    if ((c & 0xC0) == 0xC0) {
                        runLeft = c & 0x3F;
                        runValue = in.u8();
                        if (runLeft == 0) continue;
                    } else {
                        runLeft = 1;
                        runValue = c;
                    }
                }
                size_t n = std::min(runLeft, lineBytes - o);
                std::memset(line.data() + o, runValue, n);
                o += n;
                runLeft -= n;
            }
        } else {
            auto src = in.take(lineBytes);
            std::memcpy(line.data(), src.data(), lineBytes);
        }

        uint8_t* out = image.row(y);
        const size_t bpl = h->bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = out + size_t(x) * 4;
            if (h->bitsPerPixel == 8 && h->planes >= 3) {
                px[0] = line[x];
                px[1] = line[bpl + x];
                px[2] = line[2 * bpl + x];
                px[3] = h->planes == 4 ? line[3 * bpl + x] : 255;
                continue;
            }
            unsigned index = 0;
            if (h->bitsPerPixel == 1) {
                for (unsigned p = 0; p < h->planes; ++p)
                    index |= ((line[p * bpl + x / 8] >> (7 - x % 8)) & 1) << p;
            } else if (h->bitsPerPixel == 2) {
                index = (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
            } else if (h->bitsPerPixel == 4) {
                index = (line[x / 2] >> (x % 2 ? 0 : 4)) & 15;
            } else {
                index = line[x];
            }
            px[0] = palette[index][0];
            px[1] = palette[index][1];
            px[2] = palette[index][2];
            px[3] = 255;
        }
        rows.rowsDone(y + 1);
    }
    image.hasAlpha = h->bitsPerPixel == 8 && h->planes == 4;
    return image;
}


}  // namespace telvarin::formats::pcx

namespace telvarin::formats {

bool TPCXGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return bytes.size() >= 1 && (bytes[0] == 10 || bytes[0] == 205);
}

std::optional<support::HeaderFacts> TPCXGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return pcx::readHeader(bytes);
}

support::RgbaImage TPCXGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return pcx::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreatePCXGraphic()
{
    return std::make_unique<TPCXGraphic>();
}

}  // namespace telvarin::formats
