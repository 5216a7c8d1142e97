// Fuzz target of the animation decoders (formats/animation.h): the input is
// played as a GIF or, with bit 0 of the last byte set, as a WebP file, for up
// to 16 frames under the fuzzing limits; every byte of each frame is read.
#include <memory>
#include <vector>

#include "formats/animation.h"
#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::formats;
    if (size < 1) return 0;
    DecodeSource source;
    source.extension = (data[size - 1] & 1) ? "webp" : "gif";
    source.bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size - 1);
    DecodeRequest request;
    request.limits = reader_harness::SmallLimits();
    try {
        auto animation = OpenAnimation(source, request);
        AnimationFrame frame;
        for (int i = 0; animation && i < 16 && animation->Next(frame); ++i) {
            uint32_t sum = frame.delayMs;
            for (uint8_t b : frame.picture.pixels()) sum += b;
            reader_harness::g_sink = sum;
        }
    } catch (const EGraphicError&) {
        // Rejected input: the expected way out.
    }
    return 0;
}
