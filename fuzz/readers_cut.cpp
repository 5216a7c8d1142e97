// Fuzz target of the CUT reader with its palette file. Options in the last byte
// (reader_harness.h); the byte before it, times 16, is the length of the
// palette file taken from the end of the rest, so that both files are mutated.
#include <algorithm>
#include <vector>

#include "formats/cut_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::formats;
    if (size < 2) return 0;
    const uint8_t options = data[size - 1];
    size_t rest = size - 2;
    const size_t paletteSize = std::min<size_t>(size_t(data[size - 2]) * 16, rest);
    const std::span<const uint8_t> picture(data, rest - paletteSize);
    const std::span<const uint8_t> palette(data + rest - paletteSize, paletteSize);
    const Limits limits = (options & 4) ? DefaultLimits() : reader_harness::SmallLimits();
    try {
        Bitmap bitmap;
        AllocationBudget budget(limits, cut::kShortName);
        support::DecodeContext ctx(bitmap, budget);
        (void)cut::readHeader(picture);
        cut::decode(picture, palette, ctx);
        uint32_t sum = 0;
        for (uint32_t y = 0; y < bitmap.height(); ++y) sum += bitmap.row(y)[bitmap.stride() - 1];
        reader_harness::g_sink = sum;
    } catch (const EGraphicError&) {
    }
    return 0;
}
