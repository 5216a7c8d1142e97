// The head of a JPEG and the thumbnail embedded in its EXIF block.

#include <gtest/gtest.h>

#include "exif_builder.h"
#include "metadata/exif_thumbnail.h"

namespace telvarin::metadata {
namespace {

using testing::Bytes;
using testing::TiffBuilder;

const Bytes kSmallJpeg{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xD9};

// A block with IFD0 (orientation) and IFD1 holding `thumb` as its trailer.
Bytes blockWithThumbnail(bool bigEndian, std::uint16_t orientation, const Bytes& thumb, bool shortTypes = false,
                         std::int64_t compression = 6)
{
    TiffBuilder b(bigEndian);
    b.Add(0, b.Short(0x0112, {orientation}));
    const int ifd1 = b.AddDirectory();
    b.SetNext(0, ifd1);
    if (compression >= 0) b.Add(ifd1, b.Short(0x0103, {static_cast<std::uint16_t>(compression)}));
    // The offset is where the trailer lands: after the header and both
    // directories (one entry in IFD0, two or three in IFD1).
    const std::uint32_t entries1 = compression >= 0 ? 3 : 2;
    const std::uint32_t trailerAt = 8 + (2 + 12 * 1 + 4) + (2 + 12 * entries1 + 4);
    if (shortTypes) {
        b.Add(ifd1, b.Short(0x0201, {static_cast<std::uint16_t>(trailerAt)}));
        b.Add(ifd1, b.Short(0x0202, {static_cast<std::uint16_t>(thumb.size())}));
    } else {
        b.Add(ifd1, b.Long(0x0201, {trailerAt}));
        b.Add(ifd1, b.Long(0x0202, {static_cast<std::uint32_t>(thumb.size())}));
    }
    b.SetTrailer(thumb);
    return b.Build();
}

TEST(ExifThumbnail, CameraFileGivesItsFrameSizeThumbnailAndOrientation)
{
    const Bytes file = testing::ReadFile(testing::FixturePath("exif-exiftool-intel-gps-thumbnail-comment.jpg"));
    const JpegHead head = ReadJpegHead(file);
    EXPECT_EQ(head.width, 16u);
    EXPECT_EQ(head.height, 16u);
    ASSERT_FALSE(head.tiff.empty());
    const auto thumb = FindExifThumbnail(head.tiff);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->jpeg.size(), 726u);
    EXPECT_EQ(thumb->orientation, 6);  // turned 90 degrees clockwise to show
    EXPECT_EQ(thumb->jpeg[0], 0xFF);
    EXPECT_EQ(thumb->jpeg[1], 0xD8);
    EXPECT_EQ(thumb->jpeg[724], 0xFF);
    EXPECT_EQ(thumb->jpeg[725], 0xD9);
}

TEST(ExifThumbnail, DirectoriesInEitherByteOrderAndValueType)
{
    struct Case {
        const char* condition;
        bool bigEndian;
        bool shortTypes;
        std::int64_t compression;  // -1: no Compression entry
    };
    const Case cases[] = {
        {"Intel order, LONG values", false, false, 6},
        {"Motorola order, LONG values", true, false, 6},
        {"SHORT values", false, true, 6},
        {"no Compression entry", true, false, -1},
    };
    for (const Case& c : cases) {
        const Bytes block = blockWithThumbnail(c.bigEndian, 8, kSmallJpeg, c.shortTypes, c.compression);
        const auto thumb = FindExifThumbnail(block);
        ASSERT_TRUE(thumb) << c.condition;
        EXPECT_EQ(Bytes(thumb->jpeg.begin(), thumb->jpeg.end()), kSmallJpeg) << c.condition;
        EXPECT_EQ(thumb->orientation, 8) << c.condition;
    }
}

TEST(ExifThumbnail, NoThumbnailWhereTheBlockDoesNotHoldOne)
{
    Bytes cut = blockWithThumbnail(false, 1, kSmallJpeg);
    cut.resize(cut.size() - 1);
    TiffBuilder selfLinked(false);
    selfLinked.SetNext(0, 0);
    TiffBuilder noIfd1(false);
    noIfd1.Add(0, noIfd1.Short(0x0112, {3}));
    Bytes notJpeg = kSmallJpeg;
    notJpeg[1] = 0x00;
    struct Case {
        const char* condition;
        Bytes block;
    };
    const Case cases[] = {
        {"uncompressed thumbnail", blockWithThumbnail(false, 1, kSmallJpeg, false, 1)},
        {"thumbnail runs past the block", cut},
        {"thumbnail not JPEG data", blockWithThumbnail(true, 1, notJpeg)},
        {"no directory after IFD0", noIfd1.Build()},
        {"IFD0 names itself as the next", selfLinked.Build()},
        {"IFD0 outside the block", TiffBuilder(false).Build(4000)},
        {"no byte-order mark", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) EXPECT_FALSE(FindExifThumbnail(c.block)) << c.condition;
}

TEST(ExifThumbnail, OrientationOutOfRangeCountsAsUpright)
{
    const auto thumb = FindExifThumbnail(blockWithThumbnail(false, 9, kSmallJpeg));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->orientation, 1);
}

TEST(JpegHead, SegmentsUpToTheFrameHeader)
{
    const Bytes tiff = blockWithThumbnail(false, 6, kSmallJpeg);
    const Bytes jpeg = testing::Jpeg({testing::ExifApp1(tiff)});
    const JpegHead whole = ReadJpegHead(jpeg);
    EXPECT_EQ(Bytes(whole.tiff.begin(), whole.tiff.end()), tiff);
    EXPECT_EQ(whole.width, 16u);
    EXPECT_EQ(whole.height, 16u);

    // Only the first bytes read: the EXIF block is there, the frame is not.
    const Bytes head(jpeg.begin(), jpeg.begin() + 4 + 2 + 6 + static_cast<std::ptrdiff_t>(tiff.size()) + 10);
    const JpegHead partial = ReadJpegHead(head);
    EXPECT_EQ(partial.tiff.size(), tiff.size());
    EXPECT_EQ(partial.width, 0u);

    // Fill bytes before a marker are allowed.
    Bytes filled{0xFF, 0xD8, 0xFF, 0xFF};
    filled.insert(filled.end(), jpeg.begin() + 3, jpeg.end());
    EXPECT_EQ(ReadJpegHead(filled).width, 16u);

    struct Case {
        const char* condition;
        Bytes bytes;
    };
    const Case empty[] = {
        {"not JPEG", Bytes{0x89, 'P', 'N', 'G', 0, 0}},
        {"segment length past the end", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x'}},
        {"segment length below two", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xC0}},
        {"garbage where a marker belongs", Bytes{0xFF, 0xD8, 0x12, 0x34, 0x00, 0x10}},
        {"scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}},
    };
    for (const Case& c : empty) {
        const JpegHead h = ReadJpegHead(c.bytes);
        EXPECT_TRUE(h.tiff.empty()) << c.condition;
        EXPECT_EQ(h.width, 0u) << c.condition;
    }
}

} // namespace
} // namespace telvarin::metadata
