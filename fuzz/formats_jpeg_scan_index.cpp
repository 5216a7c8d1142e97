// Fuzz target for the JPEG scan index: built over the input, then a part cut
// with it and decoded through the JPEG reader. The last two input bytes choose
// the part (its corner in sixteenths of the MCU grid, its size in MCUs, and the
// scale); the rest is the file.
#include "formats/jpeg.h"
#include "formats/jpeg_scan_index.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using telvarin::formats::JpegScanIndex;
    if (size < 2) return 0;
    const uint8_t corner = data[size - 2], extent = data[size - 1];
    const std::span<const uint8_t> file(data, size - 2);
    const auto index = JpegScanIndex::Build(file);
    if (!index) return 0;
    // The MCU grid bounds the picture (edges rounded up to 16 pixels at most).
    const int32_t columns = int32_t(index->McuColumns()), rows = int32_t(index->McuRows());
    const int32_t left = (corner & 15) * columns, top = (corner >> 4) * rows;  // sixteenths, in pixels of 16-pixel MCUs
    const telvarin::formats::Rect part{left, top, left + 1 + (extent & 7) * 16, top + 1 + ((extent >> 3) & 7) * 16};
    (void)index->Cut(file, part);
    telvarin::formats::TJPEGGraphic reader;
    reader.SetScale(1 << (extent >> 6));
    reader.SetSeekIndex(index);
    reader.SetRegion(part);
    reader_harness::Run(reader, file, {});
    return 0;
}
