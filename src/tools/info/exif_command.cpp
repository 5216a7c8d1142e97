// telvarin-info --exif FILE...: the EXIF listing of each picture, one tag a
// line ("<description> = <value>"), as UTF-8: a JPEG's EXIF segment, or the
// EXIF block of the other formats' containers (WebP, HEIF, AVIF, JPEG XL,
// camera RAW), read from the header as the reader finds it. With several files
// each listing is headed by "FILE:". A file without a readable EXIF block gets
// its reason on standard error and makes the exit status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "formats/errors.h"
#include "formats/jpeg.h"
#include "formats/registry.h"
#include "formats/stream.h"
#include "metadata/exif_overlay.h"
#include "metadata/exif_reader.h"

namespace telvarin::info {

namespace {

using namespace telvarin::metadata;

// A JPEG file's listing as the EXIF reader reads files.
bool ListingOfJpegFile(const std::string& file, std::string& listing, std::string& reason)
{
    TimgData data;
    const bool ok = data.LoadFromPath(file);
    if (!ok || !data.Exif) {
        reason = !data.ResultText.empty() && data.ResultText != "<none>"
                     ? data.ResultText
                     : (data.SourcePath.empty() ? "No such file" : ExifErrorText(ExifErrorKind::NotExif));
        return false;
    }
    listing = data.Exif->Listing;
    return true;
}

// Another format's listing: the EXIF block its reader finds in the header.
bool ListingOfContainer(const std::string& file, std::string& listing, std::string& reason)
{
    using namespace telvarin::formats;
    try {
        auto reader = FileFormatList().CreateReader(ExtensionOf(file));
        const std::vector<uint8_t> bytes = ReadWholeFile(file, reader->limits().maxFileSize);
        Stream stream(bytes);
        stream.SetFormatName(reader->ShortName());
        if (!reader->ReadProperties(stream, 0)) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, reader->ShortName()));
        if (!reader->Metadata().exif.empty()) listing = ListingOfExifBlock(reader->Metadata().exif);
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
    if (listing.empty()) reason = ExifErrorText(ExifErrorKind::NotExif);
    return !listing.empty();
}

bool ListingOf(const std::string& file, std::string& listing, std::string& reason)
{
    using namespace telvarin::formats;
    const TExtensionEntry* entry = FileFormatList().FindExtension(ExtensionOf(file));
    if (entry && entry->readerClass != &kJPEGClass) return ListingOfContainer(file, listing, reason);
    return ListingOfJpegFile(file, listing, reason);
}

// The listing introduces every line with CR LF; print plain lines.
void PrintListing(std::string_view listing)
{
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

} // namespace

int RunExif(const std::vector<std::string>& files)
{
    if (files.empty()) {
        std::fputs("usage: telvarin-info --exif FILE...\n", stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        std::string listing, reason;
        if (!ListingOf(file, listing, reason)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
            status = 1;
            continue;
        }
        if (files.size() > 1) std::printf("%s:\n", file.c_str());
        PrintListing(listing);
    }
    return status;
}

} // namespace telvarin::info
