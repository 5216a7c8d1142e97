// The harness shared by the fuzz targets of the picture readers
// (fuzz/formats_*.cpp, fuzz/readers_*.cpp): decode one input with one reader
// under smaller limits, touch every byte of the result, and treat
// EGraphicError as the expected way out. Each target keeps its own option
// byte (the last input byte, so that one input reproduces one run) and maps it
// to RunOptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/errors.h"
#include "formats/graphic.h"

namespace reader_harness {

inline volatile uint32_t g_sink;

// Smaller than the viewer's, so that a run explores decoding instead of
// filling memory; the checks are the same.
inline telvarin::formats::Limits SmallLimits()
{
    telvarin::formats::Limits limits;
    limits.maxPixels = uint64_t(1) << 22;
    limits.maxAllocation = uint64_t(1) << 26;
    limits.maxTotal = uint64_t(1) << 27;
    return limits;
}

struct RunOptions {
    bool readProperties = true;  // ReadProperties from a stream before loading
    bool progress = false;       // with a progress handler
    bool viewerLimits = false;   // the viewer's own limits instead of SmallLimits()
    int reduction = 1;           // SetReduction before loading (1, 2, 4, 8)
};

// The option byte of the readers' targets: bit 0 reads the properties first,
// bit 1 sets a progress handler, bit 2 uses the viewer's own limits, bits 3-4
// ask for a reduced decode (1, 2, 4 or 8; readers that cannot reduce ignore it).
inline RunOptions ReaderOptions(uint8_t options)
{
    return {(options & 1) != 0, (options & 2) != 0, (options & 4) != 0, 1 << ((options >> 3) & 3)};
}

// Decodes file with reader; every byte of the result is touched so that the
// sanitizers see a short buffer.
inline void Run(telvarin::formats::TGraphicExGraphic& reader, std::span<const uint8_t> file, RunOptions run)
{
    using namespace telvarin::formats;
    reader.SetLimits(run.viewerLimits ? DefaultLimits() : SmallLimits());
    if (run.progress) reader.SetProgressHandler([](const ProgressEvent& e) { g_sink = uint32_t(e.percent + e.rect.bottom); });
    try {
        if (run.readProperties) {
            Stream stream(file);
            stream.SetFormatName(reader.ShortName());
            (void)reader.ReadProperties(stream, 0);
        }
        if (run.reduction > 1) (void)reader.SetReduction(run.reduction);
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

// The body of a self-parsed reader's target: the last byte is the option byte.
template <class Reader>
int RunReader(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Reader reader;
    Run(reader, {data, size - 1}, ReaderOptions(data[size - 1]));
    return 0;
}

}  // namespace reader_harness
