#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/errors.h"
#include "formats/registry.h"

namespace telvarin::info {

using namespace telvarin::formats;

int RunPpm(const std::vector<std::string>& argsIn)
{
    std::vector<std::string> args = argsIn;
    LoadOptions options;
    if (args.size() == 4 && args[0] == "--scale") {
        const std::string& s = args[1];
        if (s != "1" && s != "2" && s != "4" && s != "8") return Usage();
        options.scale = std::stoi(s);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) return Usage();
    const std::string& out = args[0];
    const std::string& file = args[1];
    try {
        auto reader = LoadPicture(file, options);
        if (reader->Empty()) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, reader->ShortName()));
        const Bitmap& bmp = reader->bitmap();
        // Rgb24 rows are written as they are; other formats are converted first.
        std::vector<uint8_t> converted;
        if (bmp.format() != PixelFormat::Rgb24) converted = bmp.ToRgb24();
        const std::span<const uint8_t> rgb = converted.empty() ? std::span<const uint8_t>(bmp.pixels())
                                                                 : std::span<const uint8_t>(converted);
        FILE* f = out == "-" ? stdout : std::fopen(out.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "%s: cannot write\n", out.c_str());
            return 1;
        }
        std::fprintf(f, "P6\n%u %u\n255\n", bmp.width(), bmp.height());
        const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
        const bool closed = f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
        if (!ok || !closed) {
            std::fprintf(stderr, "%s: cannot write\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace telvarin::info
