#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "exif_builder.h"
#include "metadata/exif_reader.h"

namespace telvarin::metadata {
namespace {

using namespace telvarin::metadata::testing;

std::vector<std::string> Lines(const std::string& listing)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = listing.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const auto next = listing.find("\r\n", at);
        lines.push_back(listing.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
    return lines;
}

bool HasLine(const TImageInfo& exif, const std::string& line)
{
    for (const auto& l : Lines(exif.Listing))
        if (l == line) return true;
    return false;
}

struct Scanned {
    std::unique_ptr<TimgData> data = std::make_unique<TimgData>();
    bool ok = false;
};

Scanned Scan(const Bytes& jpeg)
{
    Scanned s;
    s.ok = s.data->ScanJpegSegments(jpeg);
    return s;
}

class TempDir {
public:
    TempDir()
    {
        path_ = std::filesystem::temp_directory_path() /
                ("telvarin-exif-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// A typical camera block: IFD0 with Make/Model, an Exif sub-directory, a GPS
// directory, in the given byte order.
Bytes CameraBlock(bool bigEndian)
{
    TiffBuilder b(bigEndian);
    const int exif = b.AddDirectory();
    const int gps = b.AddDirectory();
    b.Add(0, TiffBuilder::Ascii(0x010F, "Canon"));
    b.Add(0, TiffBuilder::Ascii(0x0110, "Canon PowerShot A95"));
    b.Add(0, b.Short(0x0112, {6}));
    b.Add(0, b.Rational(0x011A, {{72, 1}}));
    b.Add(0, TiffBuilder::Pointer(0x8769, exif));
    b.Add(0, TiffBuilder::Pointer(0x8825, gps));
    b.Add(exif, b.Rational(0x829A, {{1, 60}}));
    b.Add(exif, b.Rational(0x829D, {{28, 10}}));
    b.Add(exif, b.Short(0x8827, {100}));
    b.Add(exif, TiffBuilder::Raw(0x9000, 7, 4, TextPayload("0220")));
    b.Add(exif, TiffBuilder::Raw(0x9101, 7, 4, Bytes{1, 2, 3, 0}));
    b.Add(exif, b.Rational(0x9201, {{6, 1}}, 10));
    b.Add(exif, b.Short(0x9209, {25}));
    b.Add(exif, b.Rational(0x920A, {{58, 10}}));
    b.Add(exif, TiffBuilder::Raw(0x927C, 7, 6, Bytes{'M', 'N', 0, 1, 2, 3}));
    b.Add(exif, TiffBuilder::Raw(0x9C9B, 1, 12, Bytes{'H', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}));
    b.Add(gps, TiffBuilder::Ascii(0x0001, "N"));
    b.Add(gps, b.Rational(0x0002, {{35, 1}, {3960, 100}, {0, 1}}));
    b.Add(gps, b.Rational(0x0007, {{14, 1}, {5, 1}, {30, 1}}));
    b.Add(gps, TiffBuilder::Raw(0x001E, 3, 1, b.bigEndian() ? Bytes{0, 1} : Bytes{1, 0}));
    return b.Build();
}

TEST(ExifReader, CameraBlockListsEveryTagInBothByteOrders)
{
    std::string listings[2];
    for (const bool be : {false, true}) {
        auto s = Scan(Jpeg({ExifApp1(CameraBlock(be))}));
        ASSERT_TRUE(s.ok);
        ASSERT_TRUE(s.data->Exif);
        const TImageInfo& exif = *s.data->Exif;
        EXPECT_EQ(s.data->BigEndian, be);
        EXPECT_EQ(s.data->ResultText, "");
        EXPECT_EQ(exif.Maker, "Canon");
        EXPECT_EQ(exif.ModelName, "Canon PowerShot A95");
        EXPECT_EQ(exif.VersionText, "0220");
        EXPECT_EQ(exif.MakerNoteBytes, (Bytes{'M', 'N', 0, 1, 2, 3}));
        // "*" ends a line whose value (an offset) depends on the layout.
        const std::vector<std::string> want = {
            "Make = Canon",
            "Model = Canon PowerShot A95",
            "Orientation = CounterClockwise 90\xC2\xB0",
            "XResolution = 72.00",
            "Exif Offset = *",
            "Exposure Time = 1/60 sec",
            "FNumber = F2.8",
            "ISOSpeed Ratings = 100",
            "Exif Version = \"0220\"",
            "Components Configuration = YCbCr",
            "Shutter Speed Value = 0.0156 sec (1/64)",
            "Flash = On, auto mode",
            "Focal Length =  5.80 mm",
            "Maker Note = \"MN\"",
            "Title = Hell",
            "GPSInfo = *",
            "GPSLatitude Ref = N",
            "GPSLatitude = 35 Degrees 39 Minutes 36 Seconds",
            "GPSTime Stamp = 14:5:30",
            "GPSDifferential = 1",
        };
        const auto lines = Lines(exif.Listing);
        ASSERT_EQ(lines.size(), want.size()) << exif.Listing;
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (want[i].back() == '*') EXPECT_EQ(lines[i].rfind(want[i].substr(0, want[i].size() - 1), 0), 0u) << i;
            else EXPECT_EQ(lines[i], want[i]) << i;
        }
        listings[be ? 1 : 0] = exif.Listing;

        const int fn = exif.FindTag("fnumber");
        ASSERT_GE(fn, 0);
        EXPECT_EQ(exif.Tags[static_cast<std::size_t>(fn)].ValueType, 5);
        EXPECT_EQ(exif.Tags[static_cast<std::size_t>(fn)].Text, "F2.8");
        EXPECT_DOUBLE_EQ(exif.TagNumber("FNumber"), 2.8);
        EXPECT_EQ(exif.TagInteger("FNumber"), 3);
        EXPECT_EQ(exif.TagNumber("Artist"), 0);
    }
    EXPECT_EQ(listings[0], listings[1]);
}

TEST(ExifReader, SegmentWalkCases)
{
    TiffBuilder b(false);
    b.Add(0, TiffBuilder::Ascii(0x010F, "Make"));
    const Bytes exif = ExifApp1(b.Build());
    const Bytes xmp = Segment(0xE1, TextPayload("http://ns.adobe.com/xap/1.0/\0<x/>"));
    const Bytes app2 = Segment(0xE2, TextPayload("ICC"));
    const Bytes com = Segment(0xFE, TextPayload("hello"));
    const Bytes iptc = Segment(0xED, TextPayload("Photoshop 3.0"));
    const Bytes jfif(DefaultJfifSegment().begin(), DefaultJfifSegment().end());

    struct Case {
        const char* name;
        Bytes jpeg;
        bool ok;
        bool exif;
        const char* result;
        bool listed;
    };
    const Case cases[] = {
        {"xmp_before_exif_is_taken_and_fails", Jpeg({xmp, exif}), true, true, "Incorrect Exif header", false},
        {"exif_as_fifth_segment_with_comment", Jpeg({com, app2, app2, app2, exif}), true, true, "", true},
        {"exif_as_fifth_segment_alone", Jpeg({app2, app2, app2, app2, exif}), false, false, "", false},
        {"exif_as_sixth_segment", Jpeg({com, app2, app2, app2, app2, exif}), true, false, "", false},
        {"five_plain_segments", Jpeg({jfif, app2, app2, app2, app2}), false, false, "", false},
        {"jfif_and_comment_only", Jpeg({jfif, com}), true, false, "", false},
        {"iptc_only", Jpeg({iptc}), true, false, "", false},
        {"fill_bytes_before_marker", Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFE, 0, 3, 'x'}, true, false, "", false},
        {"no_soi", Bytes{0xFF, 0xD9, 0xFF, 0xFE, 0, 3, 'x'}, false, false, "", false},
        {"empty", Bytes{}, false, false, "", false},
        {"truncated_payload", Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0, 9, 'x'}, false, false, "", false},
        {"length_below_two", Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0, 1, 0xFF, 0xFE, 0, 3, 'x'}, false, false, "", false},
        {"bad_alignment", Jpeg({Segment(0xE1, TextPayload(std::string("Exif\0\0XX*\0", 10)))}), true, true,
         "Invalid Exif alignment marker", false},
    };
    for (const auto& c : cases) {
        auto s = Scan(c.jpeg);
        EXPECT_EQ(s.ok, c.ok) << c.name;
        EXPECT_EQ(s.data->Exif != nullptr, c.exif) << c.name;
        EXPECT_EQ(s.data->ResultText, c.result) << c.name;
        if (s.data->Exif) {
            EXPECT_EQ(s.data->Exif->Listing.empty(), !c.listed) << c.name;
        }
        EXPECT_LE(s.data->SegmentCount, kMaxSegments) << c.name;
    }
}

TEST(ExifReader, SegmentTableKeepsAtMostTwentyAndLastCommentWins)
{
    std::vector<Bytes> segs;
    Bytes jpeg{0xFF, 0xD8};
    for (int i = 0; i < 25; ++i) {
        const Bytes s = Segment(0xFE, TextPayload("c" + std::to_string(i)));
        jpeg.insert(jpeg.end(), s.begin(), s.end());
    }
    auto s = Scan(jpeg);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.data->SegmentCount, 20);
    ASSERT_NE(s.data->CommentSeg, nullptr);
    EXPECT_EQ(s.data->CommentSeg->SegmentBytes, (Bytes{0, 5, 'c', '1', '9'}));
}

TEST(ExifReader, DirectoryCases)
{
    struct Case {
        const char* name;
        Bytes tiff;
        std::int64_t ifd0Field;
        std::vector<std::string> want; // listing lines
        const char* result;
    };
    std::vector<Case> cases;
    {
        TiffBuilder b(true);
        b.Add(0, TiffBuilder::Ascii(0x010F, "Zero"));
        cases.push_back({"ifd0_offset_zero_reads_as_8", b.Build(), 0, {"Make = Zero"}, ""});
    }
    {
        TiffBuilder b(false);
        b.Add(0, b.Short(0x1234, {7}));
        b.Add(0, TiffBuilder::Ascii(0x010F, "A"));
        cases.push_back({"unknown_tag_listed", b.Build(), -1, {"Unknown = 7", "Make = A"}, ""});
    }
    // UserComment: a final zero or blank goes, a real last character stays
    // (exiftool writes the text without a terminating zero).
    for (const auto& [name, text, shown] : {
             std::tuple{"user_comment_without_final_zero", std::string("ASCII\0\0\0hola", 12), "hola"},
             std::tuple{"user_comment_final_zero", std::string("ASCII\0\0\0hola\0", 13), "hola"},
             std::tuple{"user_comment_final_blanks", std::string("ASCII\0\0\0hola  ", 14), "hola"},
             std::tuple{"user_comment_trimmed_both_ends", std::string("ASCII\0\0\0 Hello  X", 17), "Hello  X"},
             std::tuple{"user_comment_stays_one_line", std::string("ASCII\0\0\0a\r\nFlash = On!", 22),
                        "a..Flash = On!"},
         }) {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Raw(0x9286, 7, static_cast<std::uint32_t>(text.size()), TextPayload(text)));
        cases.push_back({name, b.Build(), -1, {std::string("User Comment = ") + shown}, ""});
    }
    {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Raw(0x010E, 2, 4, Bytes{'a', 0, 'b', 0}));
        b.Add(0, TiffBuilder::Raw(0x9000, 7, 5, Bytes{'0', '2', 0, '3', 0}));
        cases.push_back({"ascii_inner_zero_and_undefined_cut", b.Build(), -1,
                         {"Image Description = a.b", "Exif Version = \"02\""}, ""});
    }
    {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Raw(0x010E, 2, 70, Bytes(70, 'x')));
        cases.push_back({"long_ascii_cut_to_50", b.Build(), -1, {"Image Description = " + std::string(50, 'x')}, ""});
    }
    {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Ascii(0x010F, "A"));
        Bytes t = b.Build();
        t[8] = 200; // entry count far beyond the block
        cases.push_back({"illegally_sized_directory", t, -1, {}, "Illegally sized directory"});
    }
    {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Ascii(0x010F, "A"));
        cases.push_back({"ifd0_outside_block", b.Build(), 5000, {}, "Illegally sized directory"});
    }
    {
        TiffBuilder b(false);
        const int sub = b.AddDirectory();
        b.Add(0, TiffBuilder::Pointer(0x8769, sub));
        b.Add(0, TiffBuilder::Ascii(0x010F, "After"));
        b.Add(sub, b.Short(0x8827, {50}));
        b.Add(sub, b.Short(0x9209, {25, 0}));
        b.Add(sub, b.Short(0x8822, {2}));
        cases.push_back({"flash_failure_ends_only_its_directory", b.Build(), -1,
                         {"Exif Offset = 44", "ISOSpeed Ratings = 50", "Make = After"}, ""});
    }
    {
        TiffBuilder b(false);
        const int sub = b.AddDirectory();
        b.Add(0, TiffBuilder::Pointer(0x8769, sub));
        b.Add(sub, TiffBuilder::Pointer(0x8769, 0));   // back up the chain
        b.Add(sub, TiffBuilder::Pointer(0xA005, sub)); // itself
        cases.push_back({"pointer_loops_parsed_once", b.Build(), -1,
                         {"Exif Offset = 26", "Exif Offset = 8", "Interoperability Offset = 26"}, ""});
    }
    {
        TiffBuilder b(false);
        b.Add(0, TiffBuilder::Field(0x8769, 4, 1, 0xFFFFFFF0));
        b.Add(0, TiffBuilder::Field(0x8825, 4, 2, 0x7FFFFFF0)); // value itself out of the block
        b.Add(0, TiffBuilder::Field(0x010F, 2, 0xFFFFFFFF, 1000));
        b.Add(0, TiffBuilder::Field(0x0110, 99, 1, 0)); // type without a size: skipped
        b.Add(0, TiffBuilder::Field(0x0131, 2, 0, 0));  // no bytes: skipped
        b.Add(0, TiffBuilder::Ascii(0x013B, "Me"));
        cases.push_back({"wild_offsets_and_counts", b.Build(), -1,
                         {"Exif Offset = -16", "GPSInfo = ", "Make = ", "Artist = Me"}, "Illegally sized directory"});
    }
    for (const auto& c : cases) {
        auto s = Scan(Jpeg({ExifApp1([&] {
            Bytes t = c.tiff;
            if (c.ifd0Field >= 0) {
                const auto v = static_cast<std::uint32_t>(c.ifd0Field);
                const bool be = t[0] == 'M';
                for (int i = 0; i < 4; ++i) t[4 + i] = static_cast<std::uint8_t>(v >> (be ? 24 - 8 * i : 8 * i));
            }
            return t;
        }())}));
        ASSERT_TRUE(s.data->Exif) << c.name;
        EXPECT_EQ(Lines(s.data->Exif->Listing), c.want) << c.name;
        EXPECT_EQ(s.data->ResultText, c.result) << c.name;
    }
}

TEST(ExifReader, UnknownTagsAndEstimatesInTagList)
{
    TiffBuilder b(false);
    b.Add(0, b.Short(0x1234, {7}));
    b.Add(0, TiffBuilder::Ascii(0x010F, "A"));
    auto s = Scan(Jpeg({ExifApp1(b.Build())}));
    ASSERT_TRUE(s.data->Exif);
    ASSERT_EQ(s.data->Exif->Tags.size(), 1u);
    EXPECT_EQ(s.data->Exif->Tags[0].Name, "Make");
    EXPECT_EQ(s.data->Exif->Tags[0].RawBytes, (Bytes{'A', 0}));
    EXPECT_EQ(s.data->Exif->Tags[0].ByteCount, 2);
}

TEST(ExifReader, FlashFailureInIfd0EndsTheScan)
{
    TiffBuilder b(false);
    b.Add(0, b.Short(0x9209, {1, 2}));
    const Bytes jpeg = Jpeg({ExifApp1(b.Build())});
    TimgData data;
    EXPECT_THROW(data.ScanJpegSegments(jpeg), ExifError);

    TempDir dir;
    WriteFile(dir.File("flash.jpg"), jpeg);
    EXPECT_FALSE(data.LoadFromPath(dir.File("flash.jpg")));
    EXPECT_EQ(data.ResultText, "Illegal Exif construction");
}

TEST(ExifReader, EntriesSharingOneLargeValueAreBounded)
{
    // Thousands of entries pointing at the same 50,000 bytes would copy
    // gigabytes; the per-record budget stops the parse early instead.
    TiffBuilder b(false);
    const std::uint32_t count = 5000, valueAt = 8 + 2 + 12 * count + 4;
    for (std::uint32_t i = 0; i < count; ++i) b.Add(0, TiffBuilder::Field(0x010E, 2, 50000, valueAt));
    Bytes tiff = b.Build();
    tiff.resize(tiff.size() + 2000, 'x');
    auto s = Scan(Jpeg({ExifApp1(tiff)}));
    ASSERT_TRUE(s.data->Exif);
    std::size_t copied = 0;
    for (const auto& t : s.data->Exif->Tags) copied += t.RawBytes.size();
    EXPECT_LE(copied, kMaxValueBytesPerRecord);
    EXPECT_GT(s.data->Exif->Tags.size(), 100u) << "the values are cut to the block, so many entries still fit";
    EXPECT_LT(s.data->Exif->Tags.size(), static_cast<std::size_t>(count));
}

TEST(ExifReader, PixelSizeTakesTheLastTag)
{
    TiffBuilder b(true);
    const int sub = b.AddDirectory();
    b.Add(0, b.Long(0x0100, {4000}));
    b.Add(0, b.Short(0x0101, {3000}));
    b.Add(0, TiffBuilder::Pointer(0x8769, sub));
    b.Add(sub, b.Short(0xA002, {2048}));
    b.Add(sub, b.Long(0xA003, {1536}));
    auto s = Scan(Jpeg({ExifApp1(b.Build())}));
    ASSERT_TRUE(s.data->Exif);
    EXPECT_EQ(s.data->Exif->PixelWidth, 2048);
    EXPECT_EQ(s.data->Exif->PixelHeight, 1536);
}

Bytes FocalBlock(bool with35mm)
{
    TiffBuilder b(false);
    const int sub = b.AddDirectory();
    b.Add(0, TiffBuilder::Pointer(0x8769, sub));
    b.Add(sub, b.Rational(0x920A, {{58, 10}}));
    b.Add(sub, b.Short(0xA002, {2048}));
    b.Add(sub, b.Short(0xA003, {1536}));
    b.Add(sub, b.Rational(0xA20E, {{9871, 1}}));
    b.Add(sub, b.Rational(0xA20F, {{9852, 1}}));
    b.Add(sub, b.Short(0xA210, {2}));
    if (with35mm) b.Add(sub, b.Short(0xA405, {35}));
    return b.Build();
}

TEST(ExifReader, FocalLengthIn35mmEstimate)
{
    TempDir dir;
    WriteFile(dir.File("focal.jpg"), Jpeg({ExifApp1(FocalBlock(false))}));
    WriteFile(dir.File("given.JPEG"), Jpeg({ExifApp1(FocalBlock(true))}));

    TimgData loaded;
    ASSERT_TRUE(loaded.LoadFromPath(dir.File("focal.jpg")));
    EXPECT_EQ(loaded.ResultText, "<none>");
    EXPECT_TRUE(HasLine(*loaded.Exif, "Focal Length in 35mm Film = 38.07"));
    const int i = loaded.Exif->FindTag("FocalLengthIn35mmFilm");
    ASSERT_GE(i, 0);
    EXPECT_EQ(loaded.Exif->Tags[static_cast<std::size_t>(i)].Template, "%s mm");
    EXPECT_EQ(loaded.Exif->Tags[static_cast<std::size_t>(i)].ValueType, 10);

    // Scanning bytes directly records no message, so the estimate does not run.
    auto scanned = Scan(ReadFile(dir.File("focal.jpg")));
    EXPECT_EQ(scanned.data->Exif->Listing.find("35mm"), std::string::npos);

    TimgData given;
    ASSERT_TRUE(given.LoadFromPath(dir.File("given.JPEG")));
    EXPECT_TRUE(HasLine(*given.Exif, "Focal Length in 35mm Film =    35mm"));
    EXPECT_EQ(given.Exif->Listing.find("38.07"), std::string::npos);
}

TEST(ExifReader, LoadFromPathResults)
{
    TempDir dir;
    TiffBuilder b(false);
    b.Add(0, TiffBuilder::Ascii(0x010F, "A"));
    const Bytes good = Jpeg({ExifApp1(b.Build())});
    WriteFile(dir.File("good.JPG"), good);
    WriteFile(dir.File("good.png"), good);
    WriteFile(dir.File("plain.jpe"), Jpeg({Segment(0xE2, TextPayload("x"))}));
    WriteFile(dir.File("notjpeg.jpg"), TextPayload("GIF89a"));
    std::filesystem::create_directory(dir.File("folder.jpg"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);

    struct Case {
        const char* name;
        const char* file;
        bool ok;
        const char* result;
        bool source;
    };
    const Case cases[] = {
        {"missing_file", "missing.jpg", false, "", false},
        {"jpeg_upper_case_extension", "good.JPG", true, "<none>", true},
        {"other_extension", "good.png", false, "Not an EXIF file", true},
        {"no_metadata", "plain.jpe", false, "Not an EXIF file", true},
        {"no_soi", "notjpeg.jpg", false, "Not an EXIF file", true},
        {"folder_named_like_a_picture", "folder.jpg", false, "Illegal Exif construction", true},
        {"pipe_named_like_a_picture_does_not_block", "pipe.jpg", false, "Illegal Exif construction", true},
    };
    for (const auto& c : cases) {
        TimgData data;
        data.ResultText = "stale";
        EXPECT_EQ(data.LoadFromPath(dir.File(c.file)), c.ok) << c.name;
        EXPECT_EQ(data.ResultText, c.result) << c.name;
        EXPECT_EQ(!data.SourcePath.empty(), c.source) << c.name;
    }
    TimgData data;
    ASSERT_TRUE(data.LoadFromPath(dir.File("good.JPG")));
    EXPECT_EQ(data.SourceSize, good.size());
    EXPECT_NE(data.SourceTime, std::chrono::system_clock::time_point{});
    data.Reset();
    EXPECT_FALSE(data.HasMetadata());
    EXPECT_EQ(data.Exif, nullptr);
    EXPECT_TRUE(data.SourcePath.empty());
}

} // namespace
} // namespace telvarin::metadata
