// Fuzz target for the TIFF reader. The last input byte holds the options
// (so that one input reproduces one run): bit 7 sets a progress handler; the
// rest is the file.
#include "formats/tiff.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    telvarin::formats::TTIFFGraphic reader;
    reader_harness::Run(reader, {data, size - 1}, {.progress = (options & 0x80) != 0});
    return 0;
}
