// Fuzz target for the JPEG reader. The last input byte holds the options
// (so that one input reproduces one run): bits 0-1 the scale (1 << n), bit 7
// a progress handler; the rest is the file.
#include "formats/jpeg.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    telvarin::formats::TJPEGGraphic reader;
    reader.SetScale(1 << (options & 3));
    reader_harness::Run(reader, {data, size - 1}, {.progress = (options & 0x80) != 0});
    return 0;
}
