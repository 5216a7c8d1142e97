// telvarin-info --frames FILE: plays an animated picture once through the
// animation decoder the viewer uses, frame by frame (bounded memory: one
// canvas, whatever the frame count), and prints what it finds:
//   FILE: N frames WxH, plays P (0: for ever)
//   frame I: D ms
// A still picture, or damage met on the way, prints its message on standard
// error with exit status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/animation.h"
#include "formats/errors.h"

namespace telvarin::info {

int RunFrames(const std::vector<std::string>& args)
{
    using namespace telvarin::formats;
    if (args.size() != 1) return Usage();
    const std::string& file = args[0];
    try {
        DecodeSource source;
        source.path = file;
        DecodeRequest request;
        request.applyOrientation = false;
        auto animation = OpenAnimation(source, request);
        if (!animation) {
            std::fprintf(stderr, "%s: not an animated picture\n", file.c_str());
            return 1;
        }
        const PictureSize canvas = animation->Canvas();
        std::printf("%s: %u frames %ux%u, plays %u\n", file.c_str(), animation->FrameCount(), canvas.width,
                    canvas.height, animation->PlayCount());
        AnimationFrame frame;
        for (uint32_t i = 0; i < animation->FrameCount() && animation->Next(frame); ++i)
            std::printf("frame %u: %u ms\n", frame.index, frame.delayMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace telvarin::info
