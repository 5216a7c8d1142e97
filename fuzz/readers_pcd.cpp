// Fuzz target of the Photo CD reader. A Base image is 768 x 512 samples at a
// fixed place in a file of 768 KiB, beyond what a fuzzer's inputs reach, so
// the input is laid out as such a file: the signature, the orientation from
// the options byte (bits 6-7), and the input repeated over the image data,
// cut short by the length in bits 3-5 (eighths of the image, 0 = whole).
// Options otherwise as reader_harness.h.
#include <cstring>
#include <vector>

#include "formats/pcd_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::formats;
    if (size < 2) return 0;
    const uint8_t options = data[size - 1];
    const std::span<const uint8_t> input(data, size - 1);
    constexpr size_t kImage = 768 * 512 * 3 / 2;
    const size_t eighths = (options >> 3) & 7;
    std::vector<uint8_t> file(pcd::kBaseOffset + (eighths ? kImage * eighths / 8 : kImage), 0);
    std::memcpy(&file[pcd::kSignatureOffset], "PCD_IPI", 7);
    file[pcd::kOrientationOffset] = uint8_t(options >> 6);
    for (size_t i = pcd::kBaseOffset, k = 0; i < file.size(); ++i, k = (k + 1) % input.size()) file[i] = input[k];
    TPCDGraphic reader;
    reader_harness::Run(reader, file, reader_harness::ReaderOptions(options));
    return 0;
}
