// telvarin-info --exif FILE...: the EXIF listing of each JPEG file, one tag a
// line ("<description> = <value>"), as UTF-8. With several files each listing
// is headed by "FILE:". A file without a readable EXIF block gets its reason on
// standard error and makes the exit status 1.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "metadata/exif_reader.h"

namespace telvarin::info {

int RunExif(const std::vector<std::string>& files)
{
    using namespace telvarin::metadata;
    if (files.empty()) {
        std::fputs("usage: telvarin-info --exif FILE...\n", stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        TimgData data;
        const bool ok = data.LoadFromPath(file);
        if (!ok || !data.Exif) {
            const std::string reason = !data.ResultText.empty() && data.ResultText != "<none>"
                                           ? data.ResultText
                                           : (data.SourcePath.empty() ? "No such file" : ExifErrorText(ExifErrorKind::NotExif));
            std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
            status = 1;
            continue;
        }
        if (files.size() > 1) std::printf("%s:\n", file.c_str());
        // The listing introduces every line with CR LF; print plain lines.
        std::string_view listing = data.Exif->Listing;
        std::string out;
        out.reserve(listing.size());
        while (!listing.empty()) {
            if (listing.substr(0, 2) == "\r\n") {
                listing.remove_prefix(2);
                continue;
            }
            const auto end = listing.find("\r\n");
            out.append(listing.substr(0, end));
            out += '\n';
            listing.remove_prefix(end == std::string_view::npos ? listing.size() : end);
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}

} // namespace telvarin::info
