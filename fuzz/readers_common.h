// Shared body of the fuzz targets of the self-parsed readers (one target per
// reader family, fuzz/readers_*.cpp). The last input byte holds the options, so
// that one input reproduces one run: bit 0 reads the properties first from a
// stream, bit 1 sets a progress handler, bit 2 uses the viewer's own limits
// instead of the smaller ones that keep a run exploring rather than allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/errors.h"
#include "formats/graphic.h"

namespace readers_fuzz {

inline volatile uint32_t g_sink;

inline telvarin::formats::Limits SmallLimits()
{
    telvarin::formats::Limits limits;
    limits.maxPixels = uint64_t(1) << 22;
    limits.maxAllocation = uint64_t(1) << 26;
    limits.maxTotal = uint64_t(1) << 27;
    return limits;
}

// Decodes file with reader under the options; every pixel of the result is
// touched so that the sanitizers see a short buffer.
inline void Run(telvarin::formats::TGraphicExGraphic& reader, std::span<const uint8_t> file, uint8_t options)
{
    using namespace telvarin::formats;
    reader.SetLimits((options & 4) ? DefaultLimits() : SmallLimits());
    if (options & 2) reader.SetProgressHandler([](const ProgressEvent& e) { g_sink = uint32_t(e.percent + e.rect.bottom); });
    try {
        if (options & 1) {
            Stream stream(file);
            stream.SetFormatName(reader.ShortName());
            (void)reader.ReadProperties(stream, 0);
        }
        reader.LoadFromMemory(file);
        const Bitmap& bmp = reader.bitmap();
        uint32_t sum = 0;
        for (uint32_t y = 0; y < bmp.height(); ++y) {
            const uint8_t* row = bmp.row(y);
            for (size_t x = 0; x < bmp.stride(); ++x) sum += row[x];
        }
        g_sink = sum;
    } catch (const EGraphicError&) {
        // Rejected input: the expected way out.
    }
}

}  // namespace readers_fuzz
