#include "formats/pcd_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/color_manager.h"

namespace telvarin::formats::pcd {

using namespace support;

namespace {

bool hasSignature(std::span<const uint8_t> b)
{
    return b.size() >= kSignatureOffset + 7 && std::memcmp(&b[kSignatureOffset], "PCD_IPI", 7) == 0;
}

// 0: as stored, 1: turned a quarter counter-clockwise, 2: half turn,
// 3: a quarter clockwise.
unsigned orientation(std::span<const uint8_t> b)
{
    return b.size() > kOrientationOffset ? b[kOrientationOffset] & 3 : 0;
}

// Doubles a plane in both directions: even positions take the stored sample,
// odd positions the average of the two neighbours (the last one repeats).
std::vector<uint8_t> upsample(const std::vector<uint8_t>& half, uint32_t hw, uint32_t hh)
{
    const uint32_t w = hw * 2, h = hh * 2;
    std::vector<uint8_t> wide(size_t(w) * hh);
    for (uint32_t y = 0; y < hh; ++y) {
        const uint8_t* s = &half[size_t(y) * hw];
        uint8_t* d = &wide[size_t(y) * w];
        for (uint32_t x = 0; x < hw; ++x) {
            d[2 * x] = s[x];
            d[2 * x + 1] = x + 1 < hw ? uint8_t((s[x] + s[x + 1] + 1) / 2) : s[x];
        }
    }
    std::vector<uint8_t> full(size_t(w) * h);
    for (uint32_t y = 0; y < hh; ++y) {
        const uint8_t* a = &wide[size_t(y) * w];
        const uint8_t* b = y + 1 < hh ? &wide[size_t(y + 1) * w] : a;
        std::memcpy(&full[size_t(2 * y) * w], a, w);
        uint8_t* d = &full[size_t(2 * y + 1) * w];
        for (uint32_t x = 0; x < w; ++x) d[x] = uint8_t((a[x] + b[x] + 1) / 2);
    }
    return full;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    if (!hasSignature(bytes)) return std::nullopt;
    const bool turned = orientation(bytes) % 2 == 1;
    return sampleFacts(turned ? kBaseHeight : kBaseWidth, turned ? kBaseWidth : kBaseHeight, 8, 3, Scheme::YCbCr);
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    if (!hasSignature(bytes)) failInvalid(kShortName);
    return decodeImage(bytes, kBaseOffset, kBaseWidth, kBaseHeight, orientation(bytes), ctx);
}

RgbaImage decodeImage(std::span<const uint8_t> bytes, size_t offset, uint32_t width, uint32_t height, unsigned turn,
                      DecodeContext& ctx)
{
    if (width < 2 || height < 2 || width % 2 || height % 2 || turn > 3) failInvalid(kShortName);
    const uint32_t w = width, h = height, hw = w / 2, hh = h / 2;
    ByteCursor in(bytes, kShortName);
    in.seek(offset);

    // Rows come in pairs: two luma rows, then one row of each chroma channel.
    report(ctx, Stage::LoadingData, 0);
    std::vector<uint8_t> luma(size_t(w) * h), c1(size_t(hw) * hh), c2(size_t(hw) * hh);
    for (uint32_t pair = 0; pair < hh; ++pair) {
        auto src = in.take(2 * w + 2 * hw);
        std::memcpy(&luma[size_t(2 * pair) * w], src.data(), 2 * w);
        std::memcpy(&c1[size_t(pair) * hw], src.data() + 2 * w, hw);
        std::memcpy(&c2[size_t(pair) * hw], src.data() + 2 * w + hw, hw);
    }
    report(ctx, Stage::LoadingData, 100);

    report(ctx, Stage::Upsampling, 0);
    std::vector<uint8_t> fullC1 = upsample(c1, hw, hh);
    report(ctx, Stage::Upsampling, 50);
    std::vector<uint8_t> fullC2 = upsample(c2, hw, hh);
    report(ctx, Stage::Upsampling, 100);

    const bool quarter = turn % 2 == 1;
    RgbaImage image;
    allocate(ctx, image, quarter ? h : w, quarter ? w : h, kShortName);
    // PhotoYCC to RGB through the shared colour converter, a row at a time
    // from the three full-size planes.
    TColorManager colours;
    colours.SetSourceColorScheme(ColorScheme::PhotoYCC);
    colours.SetSourceBitsPerSample(8);
    colours.SetSourceSamplesPerPixel(3);
    colours.SetTargetColorScheme(ColorScheme::RGBA);
    colours.Prepare();
    std::vector<uint8_t> rgba(size_t(w) * 4);

    RowReporter rows(ctx, h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* planes[3] = {&luma[size_t(y) * w], &fullC1[size_t(y) * w], &fullC2[size_t(y) * w]};
        colours.ConvertRow(planes, rgba.data(), w);
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t ox = x, oy = y;
            switch (turn) {
            case 1: ox = y; oy = w - 1 - x; break;           // counter-clockwise
            case 2: ox = w - 1 - x; oy = h - 1 - y; break;
            case 3: ox = h - 1 - y; oy = x; break;           // clockwise
            default: break;
            }
            std::memcpy(image.row(oy) + size_t(ox) * 4, &rgba[size_t(x) * 4], 4);
        }
        rows.rowsDone(y + 1);
    }
    return image;
}


bool signature(std::span<const uint8_t> bytes)
{
    return hasSignature(bytes);
}

}  // namespace telvarin::formats::pcd

namespace telvarin::formats {

bool TPCDGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return pcd::signature(bytes);
}

std::optional<support::HeaderFacts> TPCDGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return pcd::readHeader(bytes);
}

support::RgbaImage TPCDGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return pcd::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreatePCDGraphic()
{
    return std::make_unique<TPCDGraphic>();
}

}  // namespace telvarin::formats
