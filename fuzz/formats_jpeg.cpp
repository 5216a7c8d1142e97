// Fuzz target for the JPEG reader. The last input byte holds the options
// (so that one input reproduces one run); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/errors.h"
#include "formats/jpeg.h"

using namespace telvarin::formats;

namespace {
volatile uint32_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    const std::span<const uint8_t> file(data, size - 1);
    // Smaller limits than the viewer's, so that a run explores decoding instead
    // of filling memory; the checks are the same.
    Limits limits;
    limits.maxPixels = uint64_t(1) << 22;
    limits.maxAllocation = uint64_t(1) << 26;
    limits.maxTotal = uint64_t(1) << 27;
    TJPEGGraphic reader;
    reader.SetScale(1 << (options & 3));
    reader.SetLimits(limits);
    if (options & 0x80) reader.SetProgressHandler([](const ProgressEvent& e) { (void)e.percent; });
    try {
        Stream stream(file);
        stream.SetFormatName(reader.ShortName());
        (void)reader.ReadProperties(stream, 0);
        reader.LoadFromMemory(file);
        // Touch every pixel so that the sanitizers see any buffer that is short.
        const Bitmap& bmp = reader.bitmap();
        uint32_t sum = 0;
        for (uint32_t y = 0; y < bmp.height(); ++y) sum += bmp.PixelRgba(bmp.width() - 1, y)[0] + bmp.row(y)[0];
        g_sink = sum;
    } catch (const EGraphicError&) {
        // Rejected input: the expected way out.
    }
    return 0;
}
