// Fuzz target of the TRAWGraphic reader; options in the last byte (reader_harness.h).
#include "formats/raw_reader.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return reader_harness::RunReader<telvarin::formats::TRAWGraphic>(data, size);
}
