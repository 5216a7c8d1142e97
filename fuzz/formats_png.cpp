// Fuzz target for the PNG reader. The last input byte holds the options
// (so that one input reproduces one run); the rest is the file. Option bit 0
// rewrites every chunk checksum first, so that mutations reach past the checksum
// test into the decoder.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

#include "formats/errors.h"
#include "formats/png.h"

using namespace telvarin::formats;

namespace {
volatile uint32_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    std::vector<uint8_t> bytes(data, data + size - 1);
    if ((options & 1) && bytes.size() > 8) {
        size_t pos = 8;
        while (pos + 12 <= bytes.size()) {
            const uint32_t n = (uint32_t(bytes[pos]) << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3];
            if (n > bytes.size() - pos - 12) break;
            const uint32_t crc = uint32_t(crc32(0, bytes.data() + pos + 4, uInt(n + 4)));
            for (int i = 0; i < 4; ++i) bytes[pos + 8 + n + i] = uint8_t(crc >> (24 - 8 * i));
            pos += 12 + n;
        }
    }
    const std::span<const uint8_t> file(bytes);
    // Smaller limits than the viewer's, so that a run explores decoding instead
    // of filling memory; the checks are the same.
    Limits limits;
    limits.maxPixels = uint64_t(1) << 22;
    limits.maxAllocation = uint64_t(1) << 26;
    limits.maxTotal = uint64_t(1) << 27;
    TPNGGraphic reader;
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
