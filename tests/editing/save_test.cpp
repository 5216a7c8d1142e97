// The save of an edited picture over its file: metadata carried over or
// not, the refusals that leave the file untouched, a full disk, bitmaps.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>

#include "editing/jpeg_edit.h"
#include "editing/save_picture.h"
#include "editing_test_support.h"
#include "formats/jpeg.h"
#include "formats/registry.h"
#include "metadata/exif_reader.h"

namespace telvarin::editing {
namespace {

using namespace testing;

std::string Text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A camera JPEG (exiftool: EXIF with a thumbnail, GPS, a comment) rotated and
// saved: its EXIF block less the thumbnail, and its comment, stand in front
// of the new picture; nothing else is left in the folder.
TEST(SaveJpegOver, KeepsTheExifLessItsThumbnail)
{
    Scratch s;
    const std::string path = s.path("camera.jpg");
    WriteFile(path, ReadFile(MetadataFixture("exif-exiftool-intel-gps-thumbnail-comment.jpg")));
    ::chmod(path.c_str(), 0640);
    const EditedJpeg edited = TransformJpeg(ReadFile(path), TransformKind::RotateRight, 640);

    ASSERT_EQ(SaveJpegOver(path, edited.bytes).outcome, SaveOutcome::Saved);
    metadata::TimgData after;
    ASSERT_TRUE(after.LoadFromPath(path));
    ASSERT_TRUE(after.Exif);
    EXPECT_EQ(after.Exif->Maker, "NIKON CORPORATION");
    EXPECT_NE(after.Exif->Listing.find("Orientation = CounterClockwise 90°"), std::string::npos)
        << "no tag is changed, the orientation included";
    EXPECT_NE(after.Exif->Listing.find("GPSLatitude"), std::string::npos);
    EXPECT_FALSE(after.ThumbnailPresent());
    ASSERT_NE(after.CommentSeg, nullptr);
    EXPECT_EQ(Text(after.CommentSeg->SegmentBytes).substr(2), "a comment");
    EXPECT_EQ(formats::JpegNaturalSize(ReadFile(path))->width, 16u);
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(s.names(), std::vector<std::string>{"camera.jpg"}) << "no backup or temporary file left";
}

TEST(SaveJpegOver, WithoutExifTheFileIsWhatTheEncoderWrote)
{
    Scratch s;
    const std::string path = s.path("plain.jpg");
    WriteFile(path, ReadFile(MetadataFixture("jfif-encoder-output-16x16.jpg")));
    const Bytes encoded = EncodeJpeg(Quadrants(24, 16).view());
    ASSERT_EQ(SaveJpegOver(path, encoded).outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadFile(path), encoded);
}

struct RefusalCase {
    const char* name;
    void (*before)(const std::string& path);
    SaveOutcome outcome;
};

// Refused saves leave the picture as it was, and no backup of their own.
TEST(SaveJpegOver, RefusalsLeaveThePictureUntouched)
{
    const RefusalCase cases[] = {
        {"marked read-only", [](const std::string& p) { ::chmod(p.c_str(), 0444); }, SaveOutcome::ReadOnly},
        {"a stale backup in the way", [](const std::string& p) { WriteFile(BackupPathOf(p), {'o', 'l', 'd'}); },
         SaveOutcome::BackupFailed},
    };
    for (const RefusalCase& c : cases) {
        Scratch s;
        const std::string path = s.path("foto.jpg");
        const Bytes original = ReadFile(MetadataFixture("exif-exiftool-intel-gps-thumbnail-comment.jpg"));
        WriteFile(path, original);
        c.before(path);
        const auto names = s.names();
        EXPECT_EQ(SaveJpegOver(path, EncodeJpeg(Quadrants(16, 16).view())).outcome, c.outcome) << c.name;
        EXPECT_EQ(ReadFile(path), original) << c.name;
        EXPECT_EQ(s.names(), names) << c.name;
    }
}

// A disk too full for the new picture: the write fails, the picture is the
// old one whole, and the backup stays beside it (blocking the next save).
TEST(SaveJpegOver, AFullDiskLeavesThePictureIntact)
{
    Scratch s;
    const std::string mount = s.path("small");
    ::mkdir(mount.c_str(), 0700);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};
    const std::string path = mount + "/foto.jpg";
    const Bytes original = ReadFile(MetadataFixture("exif-exiftool-intel-gps-thumbnail-comment.jpg"));
    WriteFile(path, original);
    Bytes noise(400 * 1024);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    Bytes huge = EncodeJpeg(Quadrants(16, 16).view());
    huge.insert(huge.end() - 2, noise.begin(), noise.end());  // bigger than the disk

    const SaveResult r = SaveJpegOver(path, huge);
    EXPECT_EQ(r.outcome, SaveOutcome::WriteFailed);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(ReadFile(BackupPathOf(path)), original);
    EXPECT_EQ(SaveJpegOver(path, EncodeJpeg(Quadrants(16, 16).view())).outcome, SaveOutcome::BackupFailed);
}

TEST(SaveBmpOver, A24BitBitmapOfThePixels)
{
    Scratch s;
    const std::string path = s.path("dibujo.bmp");
    WriteFile(path, {'B', 'M'});
    const RgbImage pixels = Quadrants(5, 3);  // 15-byte rows, padded to 16
    ASSERT_EQ(SaveBmpOver(path, pixels.view()).outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadFile(path).size(), 54u + 16 * 3);
    const auto reader = formats::LoadPicture(path);
    ASSERT_EQ(reader->Width(), 5u);
    ASSERT_EQ(reader->Height(), 3u);
    for (std::uint32_t y = 0; y < 3; ++y) {
        std::vector<std::uint8_t> row(15);
        reader->bitmap().RowToRgb24(y, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.row(y))) << "row " << y;
    }
    ::chmod(path.c_str(), 0444);
    const Bytes before = ReadFile(path);
    EXPECT_EQ(SaveBmpOver(path, Quadrants(2, 2).view()).outcome, SaveOutcome::ReadOnly);
    EXPECT_EQ(ReadFile(path), before);
}

} // namespace
} // namespace telvarin::editing
