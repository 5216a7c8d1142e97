#include "formats/ico.h"

#include <cstring>

#include "formats/dib.h"
#include "formats/errors.h"
#include "formats/png.h"

namespace telvarin::formats {

namespace {
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
}

bool TICOGraphic::Choose(Stream& stream, Choice& best)
{
    const size_t start = stream.position();
    if (stream.remaining() < 6) return false;
    const uint16_t reserved = stream.U16LE(), type = stream.U16LE(), count = stream.U16LE();
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (stream.remaining() < 16) break;
        auto e = stream.Read(16);
        Choice c;
        c.width = e[0] ? e[0] : 256;
        c.height = e[1] ? e[1] : 256;
        c.bitCount = uint32_t(e[6] | (e[7] << 8));
        c.size = uint32_t(e[8]) | (uint32_t(e[9]) << 8) | (uint32_t(e[10]) << 16) | (uint32_t(e[11]) << 24);
        c.offset = uint32_t(e[12]) | (uint32_t(e[13]) << 8) | (uint32_t(e[14]) << 16) | (uint32_t(e[15]) << 24);
        // An entry pointing outside the file is skipped, not fatal: the others may be fine.
        if (c.offset + 12 > stream.size() - start || c.size < 12) continue;
        const uint64_t area = uint64_t(c.width) * c.height, bestArea = uint64_t(best.width) * best.height;
        if (!found || area > bestArea || (area == bestArea && c.bitCount > best.bitCount)) {
            best = c;
            found = true;
        }
    }
    best.offset += start;
    return found;
}

void TICOGraphic::FillProperties(const Choice& c)
{
    ResetProperties();
    properties_.width = c.width;
    properties_.height = c.height;
    properties_.bitsPerPixel = c.bitCount;
    properties_.colorScheme = ColorScheme::RGBA;
    properties_.bitsPerSample = 8;
    properties_.samplesPerPixel = 4;
    properties_.options |= ioHasAlpha;
    properties_.compression = CompressionType::None;
}

bool TICOGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const size_t start = stream.position();
    Choice c;
    if (!Choose(stream, c)) return false;
    stream.Seek(start);
    FillProperties(c);
    return true;
}

void TICOGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    Choice c;
    if (!Choose(stream, c)) return;
    FillProperties(c);
    ProgressStart(stage::kPreparing);

    const auto all = stream.bytes();
    const uint64_t end = std::min<uint64_t>(all.size(), c.offset + c.size);
    Stream image(all.subspan(size_t(c.offset), size_t(end - c.offset)));
    image.SetFormatName(ShortName());

    if (image.size() >= 8 && std::memcmp(image.bytes().data(), kPngSignature, 8) == 0) {
        TPNGGraphic png;
        png.SetLimits(limits_);
        png.DecodeStream(image);
        properties_.width = png.Width();
        properties_.height = png.Height();
        const Bitmap& src = png.bitmap();
        bitmap_.Allocate(src.width(), src.height(), PixelFormat::Rgba32, budget);
        for (uint32_t y = 0; y < src.height(); ++y)
            for (uint32_t x = 0; x < src.width(); ++x) std::memcpy(bitmap_.row(y) + x * 4, src.PixelRgba(x, y).data(), 4);
        ProgressEnd();
        return;
    }

    dib::Header h;
    if (!dib::ReadHeader(image, h, true) || h.compression == dib::kRle8 || h.compression == dib::kRle4) {
        ResetProperties();
        return;
    }
    // The fourth byte of a 32-bit icon pixel is its alpha.
    if (h.bitCount == 32 && h.compression == dib::kRgb) h.masks[3] = 0xFF000000u;
    properties_.width = h.width;
    properties_.height = h.height;
    properties_.bitsPerPixel = h.bitCount;
    budget.CheckDimensions(h.width, h.height);
    Bitmap colour;
    dib::DecodePixels(image, h, colour, budget, colorManager_, [](uint32_t) {});

    bitmap_.Allocate(h.width, h.height, PixelFormat::Rgba32, budget);
    bool ownAlpha = false;
    for (uint32_t y = 0; y < h.height && colour.format() == PixelFormat::Rgba32; ++y)
        for (uint32_t x = 0; x < h.width; ++x) ownAlpha |= (colour.row(y)[x * 4 + 3] != 0);
    for (uint32_t y = 0; y < h.height; ++y)
        for (uint32_t x = 0; x < h.width; ++x) {
            auto px = colour.PixelRgba(x, y);
            if (!ownAlpha) px[3] = 255;
            std::memcpy(bitmap_.row(y) + x * 4, px.data(), 4);
        }
    // 32-bit icons for recent systems carry their own alpha: the mask is then
    // only there for old ones.
    if (!ownAlpha) {
        const uint64_t maskStride = (uint64_t(h.width) + 31) / 32 * 4;
        for (uint32_t i = 0; i < h.height; ++i) {
            if (image.remaining() < maskStride) break; // no mask stored: opaque
            const uint8_t* m = image.Read(maskStride).data();
            uint8_t* dst = bitmap_.row(h.topDown ? i : h.height - 1 - i);
            for (uint32_t x = 0; x < h.width; ++x)
                if (m[x / 8] & (0x80 >> (x % 8))) dst[x * 4 + 3] = 0;
        }
    }
    ProgressRows(stage::kTransfering, h.height, h.height);
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreateICOGraphic()
{
    return std::make_unique<TICOGraphic>();
}

} // namespace telvarin::formats
