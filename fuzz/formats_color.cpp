// Fuzz target for the colour converter: the first bytes choose the layout
// (scheme, bits, options, subsampling, planar), the rest are sample rows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/color_manager.h"
#include "formats/errors.h"

using namespace telvarin::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    static const uint32_t kBits[] = {1, 2, 4, 8, 16, 3};
    const ColorScheme scheme = ColorScheme(data[0] % 13);
    const uint32_t bits = kBits[data[1] % 6];
    const uint32_t samples = data[2] % 6;
    const uint32_t options = data[3] & 0x1F;
    const ColorScheme target = ColorScheme(data[4] % 13);
    const uint32_t sub = data[5];
    const uint8_t* rest = data + 6;
    const size_t restSize = size - 6;
    TColorManager cm;
    try {
        cm.SetSourceColorScheme(scheme);
        cm.SetSourceBitsPerSample(bits);
        cm.SetSourceSamplesPerPixel(samples);
        cm.SetSourceOptions(options);
        cm.SetTargetColorScheme(target);
        cm.SetGamma(0.45, 2.2);
        cm.SetYCbCrParameters({0.299f, 0.587f, 0.114f}, 1u << (sub & 3), 1u << ((sub >> 2) & 3));
        const PixelFormat format = cm.TargetPixelFormat();
        // As many whole pixels as the rest holds.
        const uint64_t perPixelBits = uint64_t(samples) * bits;
        if (perPixelBits == 0) return 0;
        const uint32_t count = uint32_t(std::min<uint64_t>(restSize * 8 / perPixelBits, 4096));
        std::vector<uint8_t> out(size_t(count) * BytesPerPixel(format));
        if (sub & 0x40) {
            // Planar: one plane per sample, each of count samples (chroma at 1/hSub).
            const uint64_t planeBytes = (uint64_t(count) * bits + 7) / 8;
            if (planeBytes * samples > restSize) return 0;
            std::vector<const uint8_t*> planes;
            for (uint32_t i = 0; i < samples; ++i) planes.push_back(rest + i * planeBytes);
            cm.ConvertRow(planes, out.data(), count);
        } else if ((sub & 0x80) && scheme == ColorScheme::YCbCr && bits == 8) {
            const uint32_t h = cm.horizontalSubsampling(), v = cm.verticalSubsampling();
            const uint32_t width = count / (h * v + 2) * h;
            std::vector<std::vector<uint8_t>> rows(v, std::vector<uint8_t>(size_t(width) * 4 + 4));
            std::vector<uint8_t*> ptrs;
            for (auto& r : rows) ptrs.push_back(r.data());
            cm.ConvertYCbCrBlocks(rest, restSize, width, v, ptrs.data());
        } else {
            cm.ConvertRow(rest, out.data(), count);
        }
    } catch (const EGraphicError&) {
    }
    return 0;
}
