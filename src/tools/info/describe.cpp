#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/errors.h"
#include "formats/registry.h"

namespace telvarin::info {

using namespace telvarin::formats;

int Usage(bool asked)
{
    std::fputs("usage: telvarin-info FILE...              description and natural size (WxH)\n"
               "       telvarin-info --ppm [--scale 1|2|4|8] OUT FILE\n"
               "                                          decoded pixels as binary PPM (OUT - : stdout)\n"
               "       telvarin-info --exif FILE...       EXIF listing of JPEG files, one tag a line\n",
               asked ? stdout : stderr);
    return asked ? 0 : 2;
}

int RunDescribe(const std::vector<std::string>& files)
{
    if (files.empty()) return Usage();
    int status = 0;
    for (const std::string& file : files) {
        try {
            const TExtensionEntry* entry = FileFormatList().FindExtension(ExtensionOf(file));
            auto reader = LoadPicture(file);
            if (reader->Empty())
                throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, reader->ShortName()));
            const auto& p = reader->ImageProperties();
            std::printf("%s: %s %ux%u\n", file.c_str(), FileFormatList().Description(*entry).c_str(), p.width,
                        p.height);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}

} // namespace telvarin::info
