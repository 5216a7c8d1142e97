#include "editing/save_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

#include "fileio/file_copy.h"
#include "fileio/file_ops.h"
#include "metadata/exif_reader.h"

namespace telvarin::editing {

namespace {

// The file a path names, symbolic links followed; the path itself when it
// cannot be resolved (the steps after then report why).
std::string Resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

// The backup at `backup`, never replacing a file of that name. Returns 0 or
// the errno value of what failed (EEXIST: a file has that name).
int MakeBackup(const std::string& picture, const std::string& backup)
{
    if (::link(picture.c_str(), backup.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // No hard links here (FAT and the like, another file system, a link
    // the system protects): a real copy.
    return fileops::CopyToNewName(picture, backup);
}

// Replaces the file's content crash-safely, keeping owner, group and mode.
// Throws fileops::FileError.
void WriteOver(const std::string& file, std::span<const std::uint8_t> bytes)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) throw fileops::FileError(file, errno);
    fileops::AtomicWriter writer(file, st.st_mode & 07777, fileops::Ownership{st.st_uid, st.st_gid});
    writer.Write(bytes.data(), bytes.size());
    writer.Commit(fileops::InTheWay::Replace);
}

// The backup after a successful write: taken by `keepOld`, else removed.
void ReleaseBackup(const std::string& backup, const KeepOld& keepOld)
{
    if (!keepOld || !keepOld(backup)) ::unlink(backup.c_str());
}

void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    PutLe16(out, at, v & 0xFFFF);
    PutLe16(out, at + 2, v >> 16);
}

} // namespace

std::string BackupPathOf(const std::string& path) { return path + ".backup"; }

SaveResult SaveJpegOver(const std::string& path, std::span<const std::uint8_t> encoded, const KeepOld& keepOld,
                        std::optional<PictureSize> upright)
{
    // The metadata is read by the picture's own name: its extension decides
    // whether it is read at all.
    const std::unique_ptr<metadata::TimgData> old = metadata::ReadMetadataForCarryOver(path);
    if (old && old->Exif && upright) old->Exif->MarkUpright(upright->width, upright->height);
    const std::string file = Resolved(path);
    if (fileops::IsMarkedReadOnly(file)) return {SaveOutcome::ReadOnly, EACCES};

    std::vector<std::uint8_t> withMetadata;
    if (old) withMetadata = metadata::RewriteWithLeadingSegments(*old, encoded);
    // One write of the finished file: a crash can never leave the new picture
    // without its metadata.
    const std::span<const std::uint8_t> bytes = old ? std::span<const std::uint8_t>(withMetadata) : encoded;

    const std::string backup = BackupPathOf(path);
    if (const int err = MakeBackup(file, backup); err != 0) return {SaveOutcome::BackupFailed, err};
    try {
        WriteOver(file, bytes);
    } catch (const fileops::FileError& e) {
        return {SaveOutcome::WriteFailed, e.code()};
    }
    ReleaseBackup(backup, keepOld);
    return {};
}

SaveResult SaveBmpOver(const std::string& path, const RgbView& pixels, const KeepOld& keepOld)
{
    const std::string file = Resolved(path);
    if (fileops::IsMarkedReadOnly(file)) return {SaveOutcome::ReadOnly, EACCES};
    const std::vector<std::uint8_t> bytes = EncodeBmp24(pixels);
    // The old picture is kept only when asked for: a bitmap has no backup.
    const std::string backup = BackupPathOf(path);
    if (keepOld)
        if (const int err = MakeBackup(file, backup); err != 0) return {SaveOutcome::BackupFailed, err};
    try {
        WriteOver(file, bytes);
    } catch (const fileops::FileError& e) {
        return {SaveOutcome::WriteFailed, e.code()};
    }
    if (keepOld) ReleaseBackup(backup, keepOld);
    return {};
}

std::vector<std::uint8_t> EncodeBmp24(const RgbView& p)
{
    constexpr std::size_t kHeaders = 14 + 40;
    const std::uint64_t rowBytes = (std::uint64_t{p.width} * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t imageBytes = rowBytes * p.height;  // below 2^34 x 2^32: no overflow
    if (imageBytes > std::numeric_limits<std::uint32_t>::max() - kHeaders || p.height > INT_MAX || p.width > INT_MAX)
        throw PictureTooLarge("picture too large for a bitmap file");
    std::vector<std::uint8_t> out(kHeaders + static_cast<std::size_t>(imageBytes), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 2, static_cast<std::uint32_t>(out.size()));
    PutLe32(out, 10, kHeaders);  // pixel data offset
    PutLe32(out, 14, 40);        // BITMAPINFOHEADER
    PutLe32(out, 18, p.width);
    PutLe32(out, 22, p.height);  // positive: bottom row first
    PutLe16(out, 26, 1);         // planes
    PutLe16(out, 28, 24);        // bits per pixel
    PutLe32(out, 34, static_cast<std::uint32_t>(imageBytes));
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint8_t* src = p.row(y);
        std::uint8_t* dst = out.data() + kHeaders + static_cast<std::size_t>(rowBytes) * (p.height - 1 - y);
        for (std::uint32_t x = 0; x < p.width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return out;
}

} // namespace telvarin::editing
