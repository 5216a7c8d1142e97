#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/decode.h"
#include "formats/errors.h"

namespace telvarin::info {

using namespace telvarin::formats;

int RunPpm(const std::vector<std::string>& argsIn)
{
    std::vector<std::string> args = argsIn;
    DecodeRequest request;
    // The stored pixels, as the file holds them.
    request.applyOrientation = false;
    if (args.size() == 4 && args[0] == "--scale") {
        const std::string& s = args[1];
        if (s != "1" && s != "2" && s != "4" && s != "8") return Usage();
        const uint32_t scale = uint32_t(std::stoi(s));
        // The size that the asked reduction covers exactly.
        if (scale > 1)
            request.target = [scale](PictureSize shown) {
                return PictureSize{(shown.width + scale - 1) / scale, (shown.height + scale - 1) / scale};
            };
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) return Usage();
    const std::string& out = args[0];
    const std::string& file = args[1];
    try {
        DecodeSource source;
        source.path = file;
        const DecodedPicture picture = DecodePicture(source, request);
        if (picture.bitmap.empty()) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, picture.format));
        const Bitmap& bmp = picture.bitmap;
        FILE* f = out == "-" ? stdout : std::fopen(out.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "%s: cannot write\n", out.c_str());
            return 1;
        }
        std::fprintf(f, "P6\n%u %u\n255\n", bmp.width(), bmp.height());
        // Rgb24 pixels are written as they are; other formats a row at a time
        // through one row buffer, so that the output costs no second copy of
        // the picture (which would double the memory of the largest decode).
        bool ok = true;
        if (bmp.format() == PixelFormat::Rgb24) {
            ok = std::fwrite(bmp.pixels().data(), 1, bmp.pixels().size(), f) == bmp.pixels().size();
        } else {
            std::vector<uint8_t> row(size_t(bmp.width()) * 3);
            for (uint32_t y = 0; ok && y < bmp.height(); ++y) {
                bmp.RowToRgb24(y, row.data());
                ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
            }
        }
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
