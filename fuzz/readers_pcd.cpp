// Fuzz target of the Photo CD reader. A Base image is 768 x 512 samples at a
// fixed place in a file of 768 KiB: decoding one takes the better part of a
// second under the sanitizers, so a fuzzer fed whole files ran about nine
// inputs a second and hardly explored. Most inputs therefore go to the
// image decode itself at a small size (pcd::decodeImage): the first two input
// bytes give the width and height (2 to 64 samples, even), the options byte
// (the last) the orientation (bits 6-7), the rest is the image data, cut
// short wherever the input ends. One input in sixteen (bits 0-3 of the
// options all set) is laid out as a whole image pack and read by the reader
// as the viewer reads it: the signature, the orientation from bits 6-7, and
// the input repeated over the image data, cut short by the length in bits 4-5
// (quarters of the image, 0 = whole).
#include <cstring>
#include <vector>

#include "formats/bitmap.h"
#include "formats/limits.h"
#include "formats/pcd_reader.h"
#include "formats/reader_support.h"
#include "reader_harness.h"

namespace {

void DecodeSmall(const uint8_t* data, size_t size, uint8_t options)
{
    using namespace telvarin::formats;
    if (size < 2) return;
    const uint32_t width = 2 * (1 + data[0] % 32), height = 2 * (1 + data[1] % 32);
    Bitmap bitmap;
    AllocationBudget budget(reader_harness::SmallLimits(), pcd::kShortName);
    support::DecodeContext ctx(bitmap, budget, [](support::Stage, int percent) { reader_harness::g_sink = uint32_t(percent); });
    try {
        support::RgbaImage image = pcd::decodeImage({data + 2, size - 2}, 0, width, height, options >> 6, ctx);
        uint32_t sum = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width * 4; ++x) sum += image.row(y)[x];
        reader_harness::g_sink = sum;
    } catch (const EGraphicError&) {
        // Rejected input (cut short): the expected way out.
    }
}

void DecodeWholePack(std::span<const uint8_t> input, uint8_t options)
{
    using namespace telvarin::formats;
    if (input.empty()) return;
    constexpr size_t kImage = 768 * 512 * 3 / 2;
    const size_t quarters = (options >> 4) & 3;
    std::vector<uint8_t> file(pcd::kBaseOffset + (quarters ? kImage * quarters / 4 : kImage), 0);
    std::memcpy(&file[pcd::kSignatureOffset], "PCD_IPI", 7);
    file[pcd::kOrientationOffset] = uint8_t(options >> 6);
    // The input repeated, a whole copy at a time.
    for (size_t at = pcd::kBaseOffset; at < file.size(); at += input.size())
        std::memcpy(&file[at], input.data(), std::min(input.size(), file.size() - at));
    TPCDGraphic reader;
    reader_harness::Run(reader, file, reader_harness::ReaderOptions(options));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    if ((options & 0x0F) == 0x0F) DecodeWholePack({data, size - 1}, options);
    else DecodeSmall(data, size - 1, options);
    return 0;
}
