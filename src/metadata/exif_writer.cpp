// Carrying the old metadata over into a re-encoded JPEG.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "fileio/file_ops.h"
#include "metadata/exif_reader.h"

namespace telvarin::metadata {

namespace {

constexpr std::uint8_t kDefaultJfif[18] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                                           0x01, 0x02, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};

void AppendSegment(std::vector<std::uint8_t>& out, const tSection& seg)
{
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(seg.Marker));
    out.insert(out.end(), seg.SegmentBytes.begin(), seg.SegmentBytes.end());
}

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) ThrowErrno("open");
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw std::system_error(err, std::generic_category(), "read");
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

// Replaces the file at `path` by `bytes` so that a crash at any moment leaves
// either the old or the new content under that name (the shared crash-safe
// writer), keeping the file's owner, group and permission bits. Errors
// surface as std::system_error, as every other failure of the rewrite does.
void ReplaceFileContent(const std::string& path, std::span<const std::uint8_t> bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) ThrowErrno("stat");
    // A file its owner may not write counts as read-only: it is refused before
    // any work, as the owner's other file commands refuse it.
    if ((st.st_mode & S_IWUSR) == 0) throw std::system_error(EACCES, std::generic_category(), "read-only file");
    try {
        fileops::AtomicWriter writer(path, st.st_mode, fileops::Ownership{st.st_uid, st.st_gid});
        writer.Write(bytes.data(), bytes.size());
        writer.Commit();
    } catch (const fileops::FileError& e) {
        throw std::system_error(e.code(), std::generic_category(), e.what());
    }
}

} // namespace

std::span<const std::uint8_t> DefaultJfifSegment() { return kDefaultJfif; }

std::unique_ptr<TimgData> ReadMetadataForCarryOver(const std::string& path)
{
    auto data = std::make_unique<TimgData>();
    if (!data->LoadFromPath(path) || !data->Exif) return nullptr;
    if (data->ThumbnailPresent()) data->Exif->DropThumbnail();
    return data;
}

void TImageInfo::DropThumbnail()
{
    tSection* seg = Owner->ExifSeg;
    if (seg == nullptr || ThumbDirOffset <= 0) return;
    const std::size_t cut = 8 + static_cast<std::size_t>(ThumbDirOffset);
    if (cut >= seg->SegmentBytes.size()) return;
    // Some writers place the thumbnail directory before values of IFD0 or the
    // Exif directory; cutting there would lose those tags, so the thumbnail stays.
    if (cut < UsedDataEnd) return;

    seg->SegmentBytes.resize(cut);
    seg->Length = static_cast<int>(cut);
    seg->SegmentBytes[0] = static_cast<std::uint8_t>(cut >> 8);
    seg->SegmentBytes[1] = static_cast<std::uint8_t>(cut & 0xFF);
    // IFD0's next-directory offset would point past the end of the segment.
    if (ThumbDirFieldAt != 0 && ThumbDirFieldAt + 4 <= cut)
        std::memset(seg->SegmentBytes.data() + ThumbDirFieldAt, 0, 4);
    Owner->PointAtExifSegment();
    ThumbDirOffset = 0;
    ThumbSpan = 0;
    ThumbDirFieldAt = 0;
}

void TimgData::WriteLeadingSegments(std::vector<std::uint8_t>& out) const
{
    out.push_back(0xFF);
    out.push_back(0xD8);
    if (ExifSeg != nullptr) AppendSegment(out, *ExifSeg);
    else if (App0Seg != nullptr) AppendSegment(out, *App0Seg);
    else out.insert(out.end(), std::begin(kDefaultJfif), std::end(kDefaultJfif));
    if (IptcSeg != nullptr) AppendSegment(out, *IptcSeg);
    if (CommentSeg != nullptr) AppendSegment(out, *CommentSeg);
}

std::vector<std::uint8_t> RewriteWithLeadingSegments(const TimgData& data, std::span<const std::uint8_t> encoded)
{
    if (encoded.size() < 2 || encoded[0] != 0xFF || encoded[1] != 0xD8)
        throw ExifError(ExifErrorKind::NotAJpeg, "no start-of-image marker");
    // The encoder's own APP0, APP1, APP13 and COM (at most one of each, in this
    // order) give way to the old file's segments.
    std::size_t s = 2;
    for (const std::uint8_t kind : {0xE0, 0xE1, 0xED, 0xFE}) {
        if (encoded.size() - s < 4 || encoded[s + 1] != kind) continue;
        const std::size_t length = std::size_t{encoded[s + 2]} << 8 | encoded[s + 3];
        if (encoded.size() - s - 2 < length) throw ExifError(ExifErrorKind::NotAJpeg, "segment past the end");
        s += 2 + length;
    }
    std::vector<std::uint8_t> out;
    out.reserve(encoded.size() - s + 64 * 1024);
    data.WriteLeadingSegments(out);
    out.insert(out.end(), encoded.begin() + static_cast<std::ptrdiff_t>(s), encoded.end());
    return out;
}

void TimgData::ReinsertSegments(const std::string& path) const
{
    // The whole new JPEG is in memory before the file is replaced.
    const std::vector<std::uint8_t> encoded = ReadWholeFile(path);
    const std::vector<std::uint8_t> rewritten = RewriteWithLeadingSegments(*this, encoded);
    ReplaceFileContent(path, rewritten);
}

} // namespace telvarin::metadata
