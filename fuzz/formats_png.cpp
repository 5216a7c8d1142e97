// Fuzz target for the PNG reader. The last input byte holds the options
// (so that one input reproduces one run): bit 0 rewrites every chunk checksum
// first, so that mutations reach past the checksum test into the decoder;
// bit 7 sets a progress handler. The rest is the file.
#include <vector>

#include <zlib.h>

#include "formats/png.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t options = data[size - 1];
    std::vector<uint8_t> bytes(data, data + size - 1);
    if ((options & 1) && bytes.size() > 8) {
        size_t pos = 8;
        while (pos + 12 <= bytes.size()) {
            const uint32_t n = (uint32_t(bytes[pos]) << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3];
            if (n > bytes.size() - pos - 12) break;
            const uint32_t crc = uint32_t(crc32(0, bytes.data() + pos + 4, uInt(n + 4)));
            for (int i = 0; i < 4; ++i) bytes[pos + 8 + n + i] = uint8_t(crc >> (24 - 8 * i));
            pos += 12 + n;
        }
    }
    telvarin::formats::TPNGGraphic reader;
    reader_harness::Run(reader, bytes, {.progress = (options & 0x80) != 0});
    return 0;
}
