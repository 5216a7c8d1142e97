#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "exif_builder.h"
#include "metadata/exif_reader.h"

namespace telvarin::metadata {
namespace {

using namespace telvarin::metadata::testing;

class TempDir {
public:
    TempDir()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("telvarin-exifw-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// IFD0 (Make, Exif pointer), the Exif directory (pixel size), then a thumbnail
// directory with `thumbBytes` of picture after it. With thumbFirst the
// thumbnail directory comes before the Exif directory.
struct Layout {
    Bytes tiff;
    std::size_t ifd0NextAt; // buffer offset of IFD0's next-directory field
};

Layout CameraTiff(std::size_t thumbBytes, bool thumbFirst = false, bool withThumbDir = true)
{
    TiffBuilder b(true);
    const int first = b.AddDirectory();
    const int second = b.AddDirectory();
    const int exif = thumbFirst ? second : first;
    const int thumb = thumbFirst ? first : second;
    b.Add(0, TiffBuilder::Ascii(0x010F, "Maker"));
    b.Add(0, b.Short(0x0112, {6}));
    b.Add(0, TiffBuilder::Pointer(0x8769, exif));
    b.Add(exif, b.Short(0xA002, {64}));
    b.Add(exif, b.Short(0xA003, {48}));
    b.Add(exif, TiffBuilder::Ascii(0x9003, "2024:01:02 03:04:05"));
    if (withThumbDir) {
        b.SetNext(0, thumb);
        b.Add(thumb, b.Short(0x0103, {6}));
        b.Add(thumb, b.Long(0x0202, {static_cast<std::uint32_t>(thumbBytes)}));
        b.SetTrailer(Bytes(thumbBytes, 0xAB));
    }
    return {b.Build(), 8 + 8 + 2 + 12 * 3};
}

Bytes After(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kJfif(DefaultJfifSegment().begin(), DefaultJfifSegment().end());
const Bytes kIptc = Segment(0xED, TextPayload("Photoshop 3.0 IPTC"));
const Bytes kComment = Segment(0xFE, TextPayload("old comment"));

// Runs the whole carry-over as the editing commands do: read the old file,
// write the encoder's output over it, put the old segments back.
Bytes CarryOver(const TempDir& dir, const Bytes& oldFile, bool& carried)
{
    const std::string path = dir.File("picture.jpg");
    WriteFile(path, oldFile);
    auto data = ReadMetadataForCarryOver(path);
    WriteFile(path, ReadFile(FixturePath("jfif-encoder-output-16x16.jpg")));
    carried = data != nullptr;
    if (data) data->ReinsertSegments(path);
    return ReadFile(path);
}

TEST(ExifWriter, CarryOverLayouts)
{
    const Bytes encoded = ReadFile(FixturePath("jfif-encoder-output-16x16.jpg"));
    const Bytes encodedData = After(encoded, 20); // after SOI and the encoder's 18-byte APP0

    const Layout thumbed = CameraTiff(400);
    const Bytes thumbedExif = ExifApp1(thumbed.tiff);
    // The EXIF segment cut before the thumbnail directory, its length set and
    // IFD0's next-directory offset cleared.
    Bytes cut = thumbedExif;
    {
        const std::size_t thumbDir = 8 + 2 + 12 * 3 + 4 + 6 /* "Maker" */ + 2 + 12 * 3 + 4 + 20 /* date */;
        const std::size_t segLen = 8 + thumbDir;
        cut.resize(2 + segLen);
        cut[2] = static_cast<std::uint8_t>(segLen >> 8);
        cut[3] = static_cast<std::uint8_t>(segLen);
        for (int i = 0; i < 4; ++i) cut[2 + thumbed.ifd0NextAt + static_cast<std::size_t>(i)] = 0;
    }
    const Bytes plainExif = ExifApp1(CameraTiff(0, false, false).tiff);
    const Bytes smallThumbExif = ExifApp1(CameraTiff(100).tiff);
    const Bytes thumbFirstExif = ExifApp1(CameraTiff(400, true).tiff);

    struct Case {
        const char* name;
        Bytes oldFile;
        bool carried;
        Bytes want;
    };
    const Case cases[] = {
        {"camera_exif_thumbnail_iptc_comment", Jpeg({thumbedExif, kIptc, kComment}), true,
         Concat({{0xFF, 0xD8}, cut, kIptc, kComment, encodedData})},
        {"exif_with_jfif_loses_app0", Jpeg({kJfif, thumbedExif}), true, Concat({{0xFF, 0xD8}, cut, encodedData})},
        {"no_thumbnail_directory_unchanged", Jpeg({plainExif, kComment}), true,
         Concat({{0xFF, 0xD8}, plainExif, kComment, encodedData})},
        {"thumbnail_span_256_or_less_unchanged", Jpeg({smallThumbExif}), true,
         Concat({{0xFF, 0xD8}, smallThumbExif, encodedData})},
        {"thumbnail_before_exif_data_kept", Jpeg({thumbFirstExif}), true,
         Concat({{0xFF, 0xD8}, thumbFirstExif, encodedData})},
        {"jfif_and_comment_left_as_encoded", Jpeg({kJfif, kComment}), false, encoded},
    };
    for (const auto& c : cases) {
        TempDir dir;
        bool carried = false;
        const Bytes got = CarryOver(dir, c.oldFile, carried);
        EXPECT_EQ(carried, c.carried) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"picture.jpg"}) << c.name << ": a temporary file was left";
    }
}

TEST(ExifWriter, RewrittenExifKeepsEveryTag)
{
    TempDir dir;
    const std::string path = dir.File("p.jpg");
    WriteFile(path, Jpeg({ExifApp1(CameraTiff(400).tiff)}));
    TimgData before;
    ASSERT_TRUE(before.LoadFromPath(path));
    ASSERT_TRUE(before.ThumbnailPresent());
    bool carried = false;
    CarryOver(dir, ReadFile(path), carried);
    ASSERT_TRUE(carried);
    TimgData after;
    ASSERT_TRUE(after.LoadFromPath(dir.File("picture.jpg")));
    EXPECT_EQ(after.Exif->Listing, before.Exif->Listing);
    EXPECT_EQ(after.Exif->PixelWidth, 64); // a rotation does not touch the old figures
    EXPECT_EQ(after.Exif->PixelHeight, 48);
    EXPECT_EQ(after.Exif->ThumbDirOffset, 0);
    EXPECT_FALSE(after.ThumbnailPresent());
}

TEST(ExifWriter, LeadingSegments)
{
    struct Case {
        const char* name;
        Bytes old;
        Bytes want;
    };
    const Bytes otherApp0 = Segment(0xE0, TextPayload("JFIF-ish"));
    const Case cases[] = {
        {"comment_only_gets_default_jfif", Jpeg({kComment}), Concat({{0xFF, 0xD8}, kJfif, kComment})},
        {"last_app0_first_app13", Jpeg({otherApp0, kIptc, kJfif, Segment(0xED, TextPayload("2nd"))}),
         Concat({{0xFF, 0xD8}, kJfif, kIptc})},
    };
    for (const auto& c : cases) {
        TimgData data;
        data.ScanJpegSegments(c.old);
        Bytes out;
        data.WriteLeadingSegments(out);
        EXPECT_EQ(out, c.want) << c.name;
    }
    EXPECT_EQ(kJfif, (Bytes{0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x02, 0x01, 0x01, 0x2C,
                            0x01, 0x2C, 0x00, 0x00}));
}

TEST(ExifWriter, EncoderSegmentsSkippedOncePerKindInOrder)
{
    TimgData empty; // leading segments: SOI + default JFIF
    const Bytes lead = Concat({{0xFF, 0xD8}, kJfif});
    const Bytes app0 = Segment(0xE0, TextPayload("a0"));
    const Bytes app1 = Segment(0xE1, TextPayload("a1"));
    const Bytes dqt = Segment(0xDB, TextPayload("q"));
    struct Case {
        const char* name;
        Bytes encoded;
        Bytes rest;
    };
    const Case cases[] = {
        {"all_four_in_order", Concat({{0xFF, 0xD8}, app0, app1, kIptc, kComment, dqt}), dqt},
        {"comment_before_app0_keeps_app0", Concat({{0xFF, 0xD8}, kComment, app0, dqt}), Concat({app0, dqt})},
        {"app1_before_app0_keeps_app0", Concat({{0xFF, 0xD8}, app1, app0, dqt}), Concat({app0, dqt})},
        {"two_app0_skip_one", Concat({{0xFF, 0xD8}, app0, app0, dqt}), Concat({app0, dqt})},
        {"bare_soi", Bytes{0xFF, 0xD8}, Bytes{}},
        {"short_tail_kept", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00}, Bytes{0xFF, 0xE0, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteWithLeadingSegments(empty, c.encoded), Concat({lead, c.rest})) << c.name;

    const Bytes bad[] = {
        Bytes{0x89, 'P', 'N', 'G'},
        Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x00, 1, 2, 3}, // APP0 running past the end
        Bytes{},
    };
    for (const auto& b : bad) EXPECT_THROW(RewriteWithLeadingSegments(empty, b), ExifError);
}

TEST(ExifWriter, ReinsertFailuresLeaveTheFileAlone)
{
    TempDir dir;
    const std::string old = dir.File("old.jpg");
    WriteFile(old, Jpeg({ExifApp1(CameraTiff(400).tiff), kComment}));
    auto data = ReadMetadataForCarryOver(old);
    ASSERT_TRUE(data);

    const std::string notJpeg = dir.File("notjpeg.jpg");
    WriteFile(notJpeg, TextPayload("PNG, not JPEG"));
    EXPECT_THROW(data->ReinsertSegments(notJpeg), ExifError);
    EXPECT_EQ(ReadFile(notJpeg), TextPayload("PNG, not JPEG"));

    const std::string readOnly = dir.File("readonly.jpg");
    const Bytes encoded = ReadFile(FixturePath("jfif-encoder-output-16x16.jpg"));
    WriteFile(readOnly, encoded);
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_THROW(data->ReinsertSegments(readOnly), std::system_error);
    EXPECT_EQ(ReadFile(readOnly), encoded);

    EXPECT_THROW(data->ReinsertSegments(dir.File("missing.jpg")), std::system_error);

    const std::string shared = dir.File("shared.jpg");
    WriteFile(shared, encoded);
    ::chmod(shared.c_str(), 0640);
    data->ReinsertSegments(shared);
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the rewritten file keeps its permissions";

    auto names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notjpeg.jpg", "old.jpg", "readonly.jpg", "shared.jpg"}));
}


// A picture turned upright as its tag said: the carried block says
// Orientation 1 and the new pixel size, written in place in either byte order
// and either type; the block keeps its length and every other tag.
TEST(ExifWriter, MarkUprightRewritesOrientationAndSizeInPlace)
{
    for (bool big : {false, true})
        for (bool longs : {false, true}) {
            const std::string name = std::string(big ? "MM" : "II") + (longs ? " LONG" : " SHORT");
            TiffBuilder b(big);
            const int exif = b.AddDirectory();
            b.Add(0, TiffBuilder::Ascii(0x010F, "Maker"));
            b.Add(0, b.Short(0x0112, {6}));
            b.Add(0, TiffBuilder::Pointer(0x8769, exif));
            b.Add(exif, longs ? b.Long(0xA002, {64}) : b.Short(0xA002, {64}));
            b.Add(exif, longs ? b.Long(0xA003, {48}) : b.Short(0xA003, {48}));
            TimgData d;
            ASSERT_TRUE(d.ScanJpegSegments(Jpeg({ExifApp1(b.Build())}))) << name;
            const std::size_t length = d.ExifSeg->SegmentBytes.size();
            d.Exif->MarkUpright(48, 64);
            EXPECT_EQ(d.ExifSeg->SegmentBytes.size(), length) << name;

            Bytes rewritten;
            d.WriteLeadingSegments(rewritten);
            rewritten.insert(rewritten.end(), {0xFF, 0xD9});
            TimgData again;
            ASSERT_TRUE(again.ScanJpegSegments(rewritten)) << name;
            EXPECT_EQ(again.Exif->TagInteger("Orientation"), 1) << name;
            EXPECT_EQ(again.Exif->PixelWidth, 48) << name;
            EXPECT_EQ(again.Exif->PixelHeight, 64) << name;
            EXPECT_EQ(again.Exif->Maker, "Maker") << name;
        }

    // A block without the tags gains none; a SHORT cannot hold 70000.
    TiffBuilder b(false);
    b.Add(0, b.Short(0x0100, {64}));
    TimgData d;
    ASSERT_TRUE(d.ScanJpegSegments(Jpeg({ExifApp1(b.Build())})));
    const Bytes before = d.ExifSeg->SegmentBytes;
    d.Exif->MarkUpright(70000, 10);
    EXPECT_EQ(d.ExifSeg->SegmentBytes, before);
}

} // namespace
} // namespace telvarin::metadata
