// Fuzz target of the file-request socket's frames (platform/frame_server.h):
// a client's bytes split into requests. The first input byte sets how many
// frames one pass may take (as the server takes one at a time). Checked: the
// frames taken, written again, are the bytes they were read from; a frame
// over the limit is never taken; the bytes used never pass the input.
#include <cstdlib>
#include <vector>

#include "platform/frame_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace telvarin::platform;
    if (size < 1) return 0;
    const std::size_t maxFrames = 1 + data[0] % 8;
    constexpr std::uint32_t kLimit = 4096;
    const uint8_t* in = data + 1;
    std::size_t left = size - 1;
    while (left > 0) {
        std::vector<Frame> frames;
        bool oversized = false;
        const std::size_t used = parseFrames(in, left, kLimit, maxFrames, &frames, &oversized);
        if (used > left || frames.size() > maxFrames) std::abort();
        std::vector<std::uint8_t> again;
        for (const Frame& f : frames) {
            if (f.bytes.size() > kLimit) std::abort();
            const std::vector<std::uint8_t> wire = encodeFrame(f);
            again.insert(again.end(), wire.begin(), wire.end());
        }
        if (again.size() != used || !std::equal(again.begin(), again.end(), in)) std::abort();
        if (used == 0) break;  // an unfinished or oversized frame: the connection waits or goes
        in += used;
        left -= used;
    }
    return 0;
}
