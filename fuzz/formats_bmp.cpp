// Fuzz target for the bitmap and icon readers (BMP, RLE, DIB, ICO). The last
// input byte holds the options: bit 0 chooses the icon reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/bmp.h"
#include "formats/errors.h"
#include "formats/ico.h"

using namespace telvarin::formats;

namespace {
volatile uint32_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    const std::span<const uint8_t> file(data, size - 1);
    Limits limits;
    limits.maxPixels = uint64_t(1) << 22;
    limits.maxAllocation = uint64_t(1) << 26;
    limits.maxTotal = uint64_t(1) << 27;
    std::unique_ptr<TGraphicExGraphic> reader =
        (options & 1) ? std::unique_ptr<TGraphicExGraphic>(new TICOGraphic) : std::make_unique<TBMPGraphic>();
    reader->SetLimits(limits);
    try {
        reader->LoadFromMemory(file);
        const Bitmap& bmp = reader->bitmap();
        uint32_t sum = 0;
        for (uint32_t y = 0; y < bmp.height(); ++y) sum += bmp.PixelRgba(bmp.width() - 1, y)[0] + bmp.row(y)[0];
        g_sink = sum;
    } catch (const EGraphicError&) {
    }
    return 0;
}
