// Files written by peer tools (exiftool, exiv2): real-world layouts with maker
// notes, GPS, thumbnails, APP13, comments and both byte orders. The values we
// read are compared with what the peer tools report for the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "exif_builder.h"
#include "metadata/exif_reader.h"

namespace telvarin::metadata {
namespace {

using namespace telvarin::metadata::testing;

// Runs a peer tool; nullopt when it is not installed.
std::optional<std::string> RunTool(const std::string& command)
{
    FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return std::nullopt;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (::pclose(p) != 0) return std::nullopt;
    return out;
}

std::vector<std::string> SplitTabs(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    return fields;
}

double Degrees(const TImageInfo& exif, const char* name)
{
    const int i = exif.FindTag(name);
    if (i < 0) return -1;
    const auto& raw = exif.Tags[static_cast<std::size_t>(i)].RawBytes;
    double parts[3] = {};
    for (std::size_t k = 0; k < 3 && raw.size() >= 8 * (k + 1); ++k)
        parts[k] = NumericValue(std::span(raw).subspan(8 * k, 8), 5, exif.BigEndian);
    return parts[0] + parts[1] / 60 + parts[2] / 3600;
}

struct Fixture {
    const char* file;
    bool bigEndian;
    bool thumbnail;
    const char* comment;    // the COM segment's text, or nullptr
    bool iptc;
    std::vector<std::string> lines; // listing lines we expect (our own formatting)
};

class PeerFixture : public ::testing::TestWithParam<Fixture> {};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.file; }

TEST_P(PeerFixture, ValuesMatchThePeerTools)
{
    const Fixture& f = GetParam();
    const std::string path = FixturePath(f.file);
    TimgData data;
    ASSERT_TRUE(data.LoadFromPath(path)) << data.ResultText;
    ASSERT_TRUE(data.Exif);
    const TImageInfo& exif = *data.Exif;
    EXPECT_EQ(data.BigEndian, f.bigEndian);
    EXPECT_EQ(data.ThumbnailPresent(), f.thumbnail);
    EXPECT_EQ(data.IptcSeg != nullptr, f.iptc);
    if (f.comment) {
        ASSERT_NE(data.CommentSeg, nullptr);
        EXPECT_EQ(Bytes(data.CommentSeg->SegmentBytes.begin() + 2, data.CommentSeg->SegmentBytes.end()),
                  TextPayload(f.comment));
    }
    for (const auto& line : f.lines)
        EXPECT_NE(exif.Listing.find("\r\n" + line), std::string::npos) << line << "\n" << exif.Listing;

    const auto tool = RunTool("exiftool -T -n -Make -Model -ExposureTime -FNumber -ISO -FocalLength -Orientation "
                          "-ExifImageWidth -GPS:GPSLatitude -GPS:GPSLongitude -DateTimeOriginal -Flash '" + path + "'");
    if (!tool) GTEST_SKIP() << "exiftool is not installed";
    const auto v = SplitTabs(*tool);
    ASSERT_EQ(v.size(), 12u) << *tool;
    EXPECT_EQ(exif.Maker, v[0]);
    EXPECT_EQ(exif.ModelName, v[1]);
    EXPECT_NEAR(exif.TagNumber("ExposureTime"), std::stod(v[2]), 1e-9);
    EXPECT_NEAR(exif.TagNumber("FNumber"), std::stod(v[3]), 1e-9);
    EXPECT_EQ(exif.TagInteger("ISOSpeedRatings"), std::stoi(v[4]));
    EXPECT_NEAR(exif.TagNumber("FocalLength"), std::stod(v[5]), 1e-9);
    EXPECT_EQ(exif.TagInteger("Orientation"), std::stoi(v[6]));
    EXPECT_EQ(exif.PixelWidth, std::stoi(v[7]));
    EXPECT_NEAR(Degrees(exif, "GPSLatitude"), std::stod(v[8]), 1e-6);
    EXPECT_NEAR(Degrees(exif, "GPSLongitude"), std::stod(v[9]), 1e-6);
    const int dto = exif.FindTag("DateTimeOriginal");
    ASSERT_GE(dto, 0);
    EXPECT_EQ(exif.Tags[static_cast<std::size_t>(dto)].Text, v[10]);
    EXPECT_EQ(exif.TagInteger("Flash"), std::stoi(v[11]));

    // The maker note is kept byte for byte: compare with exiv2's raw value.
    const auto note = RunTool("exiv2 -pv -g Exif.Photo.MakerNote '" + path + "'");
    if (note && !note->empty()) {
        std::stringstream ss(*note);
        std::string tag, group, name, type;
        std::size_t count = 0;
        ss >> tag >> group >> name >> type >> count;
        Bytes want;
        unsigned b;
        while (want.size() < count && ss >> b) want.push_back(static_cast<std::uint8_t>(b));
        EXPECT_EQ(exif.MakerNoteBytes, want);
        EXPECT_EQ(Bytes(data.Bytes.begin() + exif.MakerNoteAt, data.Bytes.begin() + exif.MakerNoteAt +
                                                                    static_cast<std::ptrdiff_t>(want.size())),
                  want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeerFixture,
    ::testing::Values(
        Fixture{"exif-exiftool-intel-gps-thumbnail-comment.jpg", false, true, "a comment", false,
                {"Make = NIKON CORPORATION", "Orientation = CounterClockwise 90\xC2\xB0", "Exposure Time = 1/60 sec",
                 "FNumber = F2.8", "ISOSpeed Ratings = 200", "Flash = On, auto mode", "Focal Length =  6.00 mm",
                 "Title = Hell", "GPSLatitude = 35 Degrees 39 Minutes 36 Seconds",
                 "GPSLongitude = 139 Degrees 41 Minutes 60 Seconds", "GPSTime Stamp = 10:20:30",
                 "Components Configuration = YCbCr"}},
        Fixture{"exif-exiv2-motorola-canon-makernote-iptc.jpg", true, false, nullptr, true,
                {"Make = Canon", "Model = Canon EOS 5D", "Orientation = Normal", "Exposure Time = 1/200 sec",
                 "FNumber = F5.6", "Flash = Off, surpressed", "Shutter Speed Value = 0.0050 sec (1/200)",
                 "Exif Version = \"0230\"", "User Comment = Holiday  x",
                 "GPSLatitude = 33 Degrees 52 Minutes 14 Seconds", "GPSLongitude = 151 Degrees 12 Minutes 36 Seconds",
                 "GPSTime Stamp = 7:30:0"}}),
    [](const auto& info) { return std::to_string(info.index) + (info.param.bigEndian ? "_motorola" : "_intel"); });

} // namespace
} // namespace telvarin::metadata
