// Fuzz target of the TPPMGraphic reader; options in the last byte (readers_common.h).
#include "formats/ppm_reader.h"
#include "readers_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    telvarin::formats::TPPMGraphic reader;
    readers_fuzz::Run(reader, {data, size - 1}, data[size - 1]);
    return 0;
}
