#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "formats/errors.h"
#include "formats/registry.h"
#include "formats/stream.h"

namespace telvarin::info {

using namespace telvarin::formats;

int Usage(bool asked)
{
    std::fputs("usage: telvarin-info FILE...              description and natural size (WxH)\n"
               "       telvarin-info --ppm [--scale 1|2|4|8] OUT FILE\n"
               "                                          decoded pixels as binary PPM (OUT - : stdout)\n"
               "       telvarin-info --exif FILE...       EXIF listing, one tag a line\n"
               "       telvarin-info --frames FILE        an animation's frames and their delays\n",
               asked ? stdout : stderr);
    return asked ? 0 : 2;
}

// The header facts only: a picture is judged by what its header declares
// (format, size within the viewer's limits, a compression its reader
// reads) without decoding its pixels, so that a small file declaring a huge
// picture costs no more than its header.
int RunDescribe(const std::vector<std::string>& files)
{
    if (files.empty()) return Usage();
    int status = 0;
    for (const std::string& file : files) {
        try {
            const std::string extension = ExtensionOf(file);
            auto reader = FileFormatList().CreateReader(extension);
            const TExtensionEntry* entry = FileFormatList().FindExtension(extension);
            reader->SetFileName(file);
            const std::vector<uint8_t> bytes = ReadWholeFile(file, reader->limits().maxFileSize);
            Stream stream(bytes);
            stream.SetFormatName(reader->ShortName());
            if (!reader->ReadProperties(stream, 0))
                throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, reader->ShortName()));
            const auto& p = reader->ImageProperties();
            // A header that declares no size is one its reader cannot show.
            if (p.width == 0 || p.height == 0)
                throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, reader->ShortName()));
            reader->CheckHeader();
            AllocationBudget(reader->limits(), reader->ShortName()).CheckDimensions(p.width, p.height);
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
