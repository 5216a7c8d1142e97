// Fuzz target of the TPSPGraphic reader; options in the last byte (reader_harness.h).
#include "formats/psp_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return reader_harness::RunReader<telvarin::formats::TPSPGraphic>(data, size);
}
