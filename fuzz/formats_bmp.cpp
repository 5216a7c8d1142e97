// Fuzz target for the bitmap and icon readers (BMP, RLE, DIB, ICO). The last
// input byte holds the options: bit 0 chooses the icon reader.
#include "formats/bmp.h"
#include "formats/ico.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::formats;
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    const std::span<const uint8_t> file(data, size - 1);
    if (options & 1) {
        TICOGraphic reader;
        reader_harness::Run(reader, file, {.readProperties = false});
    } else {
        TBMPGraphic reader;
        reader_harness::Run(reader, file, {.readProperties = false});
    }
    return 0;
}
