#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "metadata/exif_error.h"
#include "metadata/tag_tables.h"

namespace telvarin::metadata {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Le16(std::initializer_list<std::uint16_t> v)
{
    Bytes b;
    for (auto x : v) {
        b.push_back(static_cast<std::uint8_t>(x));
        b.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    return b;
}

Bytes Be32(std::initializer_list<std::int64_t> v)
{
    Bytes b;
    for (auto x : v)
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> s));
    return b;
}

Bytes Le32(std::initializer_list<std::int64_t> v)
{
    Bytes b;
    for (auto x : v)
        for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> s));
    return b;
}

TTagEntry Row(std::uint16_t tag) { return FindTagDefinition(tag, TagGroup::Main); }

TEST(TagTables, ShapeNamesAndDescriptions)
{
    const auto& main = MainTagTable();
    ASSERT_EQ(main.size(), 251u);
    for (std::size_t i = 1; i < kMainTagRowCount; ++i)
        EXPECT_LT(main[i - 1].Tag, main[i].Tag) << "row " << i << " breaks the ascending order lookups rely on";
    EXPECT_EQ(main.back().Tag, 0);
    EXPECT_EQ(main.back().Name, "Unknown");
    EXPECT_EQ(main.back().Description, "Unknown");
    EXPECT_EQ(GpsTagTable().size(), 31u);

    struct Case {
        std::uint16_t tag;
        TagGroup group;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {0x0122, TagGroup::Main, "GrayReponseUnit", "Gray Reponse Unit"},
        {0x0123, TagGroup::Main, "GrayReponseCurve", "Gray Reponse Curve"},
        {0x8827, TagGroup::Main, "ISOSpeedRatings", "ISOSpeed Ratings"},
        {0x9004, TagGroup::Main, "DateTimeDigitized", "Date Time Digitized"},
        {0x9216, TagGroup::Main, "TIFF/EPStandardID", "TIFF/ EPStandard ID"},
        {0xA216, TagGroup::Main, "TIFF/EPStandardID", "TIFF/EPStandardID"},
        {0x83BB, TagGroup::Main, "IPTC/NAA", "IPTC/NAA"},
        {0xA405, TagGroup::Main, "FocalLengthin35mmFilm", "Focal Length in 35mm Film"},
        {0x0213, TagGroup::Main, "YCbCrPositioning", "YCb Cr Positioning"},
        {0x0017, TagGroup::Gps, "GPSDestBearingkRef", "GPSDest Bearingk Ref"},
        {0x001E, TagGroup::Gps, "GPSDifferential", "GPSDifferential"},
        {0x0000, TagGroup::Gps, "GPSVersionID", "GPSVersion ID"},
        {0x0001, TagGroup::Main, "InteroperabilityIndex", "Interoperability Index"},
        {0x0001, TagGroup::Gps, "GPSLatitudeRef", "GPSLatitude Ref"},
        {0x001F, TagGroup::Gps, "Unknown", "Unknown"},
        {0x0000, TagGroup::Main, "Unknown", "Unknown"},
        {0xFFFF, TagGroup::Main, "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        const TTagEntry e = FindTagDefinition(c.tag, c.group);
        EXPECT_EQ(e.Name, c.name) << c.tag;
        EXPECT_EQ(e.Description, c.description) << c.name;
    }
    EXPECT_EQ(FindTagDefinition(0x9999, TagGroup::Main).Tag, 0);
    EXPECT_EQ(FindTableRowByName("focallengthIN35MMfilm"), FindTableRowByName("FocalLengthin35mmFilm"));
    EXPECT_EQ(MainTagTable()[static_cast<std::size_t>(FindTableRowByName("FOCALPLANERESOLUTIONUNIT"))].Tag, 0x9210);
    EXPECT_EQ(FindTableRowByName("Unknown"), -1); // the default row is not a tag row
}

TEST(TagTables, SplitDescription)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ExposureTime", "Exposure Time"}, {"ISOSpeedRatings", "ISOSpeed Ratings"}, {"FNumber", "FNumber"},
        {"DateTimeDigitized", "Date Time Digitized"}, {"T4Options", "T4 Options"},
        {"GPSLatitudeRef", "GPSLatitude Ref"}, {"YCbCrSubSampling", "YCb Cr Sub Sampling"},
        {"TIFF/EPStandardID", "TIFF/ EPStandard ID"}, {"aB", "aB"}, {"", ""},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(SplitDescription(name), want) << name;
}

struct FormatCase {
    const char* name;
    Bytes raw;
    unsigned type;
    std::string decodeList;
    std::string templ;
    bool bigEndian;
    std::string want; // Windows-1252
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValueTest, Formats)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormatValue(c.raw, c.type, c.decodeList, c.templ, c.bigEndian), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatValueTest,
    ::testing::Values(
        FormatCase{"orientation_6", Le16({6}), 3, std::string(Row(0x0112).DecodeList), "", false,
                   "CounterClockwise 90\xB0"},
        FormatCase{"orientation_2_unlisted", Le16({2}), 3, std::string(Row(0x0112).DecodeList), "", false, ""},
        FormatCase{"photometric_2", Le16({2}), 3, std::string(Row(0x0106).DecodeList), "", false, "RGB"},
        FormatCase{"exposure_1_60", Be32({1, 60}), 5, "", "%s sec", true, "1/60 sec"},
        FormatCase{"fnumber_28_10", Le32({28, 10}), 5, "", "F%0.1f", false, "F2.8"},
        FormatCase{"xresolution_72", Be32({72, 1}), 5, "", "%5.2f", true, "72.00"},
        FormatCase{"focal_58_10", Le32({58, 10}), 5, "", "%5.2f mm", false, " 5.80 mm"},
        FormatCase{"focal35_short_50", Le16({50}), 3, "", "%5.0fmm", false, "   50mm"},
        FormatCase{"tie_rounds_to_even_down", Le32({1, 8}), 5, "", "%5.2f", false, " 0.12"},
        FormatCase{"tie_rounds_to_even_up", Le32({3, 8}), 5, "", "%5.2f", false, " 0.38"},
        FormatCase{"half_rounds_to_even", Le32({5, 2}), 5, "", "%0.0f", false, "2"},
        FormatCase{"ten_shorts_show_eight", Le16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 3, "", "", false,
                   "1, 2, 3, 4, 5, 6, 7, 8"},
        FormatCase{"float", Bytes{0, 0, 0x80, 0x3F}, 11, "", "", false, "-9999.99"},
        FormatCase{"double_two", Bytes(16, 0), 12, "", "", false, "-9999.99, -9999.99"},
        FormatCase{"sshort_not_sign_extended", Le16({0xFFFF}), 8, "", "", false, "65535"},
        FormatCase{"slong_negative", Le32({-5}), 9, "", "", false, "-5"},
        FormatCase{"srational_negative", Be32({-1, 3}), 10, "", "", true, "-1/3"},
        FormatCase{"rational_with_list_looks_up_whole_text", Le32({1, 2}), 5, "1/2:half", "", false, "1/2half"},
        FormatCase{"byte_big_endian_same", Bytes{7, 8}, 1, "", "", true, "7, 8"},
        FormatCase{"long_big_endian", Be32({70000}), 4, "", "", true, "70000"},
        FormatCase{"ascii_placeholder", Bytes{'a', 'b'}, 2, "", "", false, "?, ?"},
        FormatCase{"type_13_no_size", Bytes{1, 2, 3, 4}, 13, "", "", false, "0"},
        FormatCase{"short_raw_no_component", Bytes{1}, 3, "", "", false, ""},
        FormatCase{"zero_denominator_template", Le32({1, 0}), 5, "", "%5.2f", false, " 0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TagTables, NumericValue)
{
    float f = -2.5f;
    std::uint32_t fb;
    std::memcpy(&fb, &f, 4);
    double d = 1234.5;
    std::uint64_t db;
    std::memcpy(&db, &d, 8);
    Bytes dBe;
    for (int s = 56; s >= 0; s -= 8) dBe.push_back(static_cast<std::uint8_t>(db >> s));
    EXPECT_DOUBLE_EQ(NumericValue(Le32({static_cast<std::int64_t>(fb)}), 11, false), -2.5);
    EXPECT_DOUBLE_EQ(NumericValue(dBe, 12, true), 1234.5);
    EXPECT_DOUBLE_EQ(NumericValue(Be32({28, 10}), 5, true), 2.8);
    EXPECT_DOUBLE_EQ(NumericValue(Be32({28, 0}), 5, true), 0);
    EXPECT_DOUBLE_EQ(NumericValue(Be32({28}), 5, true), 0);
    EXPECT_DOUBLE_EQ(NumericValue(Le16({0xFFFF}), 8, false), 65535);
    EXPECT_DOUBLE_EQ(NumericValue(Le16({1, 1}), 3, false), 65537); // the whole value is folded
    EXPECT_DOUBLE_EQ(NumericValue(Bytes{'4', '2'}, 2, false), 0);
    EXPECT_DOUBLE_EQ(NumericValue(Bytes{'4', '2'}, 7, false), 0);
    EXPECT_EQ(BytesToInt(Bytes{1, 2, 3, 4, 5}, true), 0x02030405);
    EXPECT_EQ(BytesToInt(Bytes{1, 2, 3, 4, 5}, false), 0x04030201);
}

struct TextCase {
    const char* name;
    std::string (*fn)(const std::string&);
    std::string in;
    std::string want;
};

TEST(TagTables, Formatters)
{
    const TextCase cases[] = {
        {"flash_25", FlashText, "25", "On, auto mode"},
        {"flash_16", FlashText, "16", "Off, surpressed"},
        {"flash_65", FlashText, "65", "On, red-eye reduction"},
        {"flash_all_words_in_order", FlashText, "127", "On, strobe return, auto mode, no flash function, red-eye reduction"},
        {"flash_2_4_8", FlashText, "10", "Off, UNKNOWN, forced"},
        {"shutter_6", ShutterSpeedText, "6/1", "0.0156 sec (1/64)"},
        {"shutter_0", ShutterSpeedText, "0/1", "1.0000 sec"},
        {"shutter_1", ShutterSpeedText, "1/1", "0.5000 sec (1/2)"},
        {"shutter_unparsable_is_zero", ShutterSpeedText, "x", "1.0000 sec"},
        {"components_ycbcr", ComponentsText, "\"\x01\x02\x03\"", "YCbCr"},
        {"components_rgb_past_end", ComponentsText, "\"\x04\x05", "RG"},
        {"components_four_only", ComponentsText, "\"\x06\x06\x06\x06\x06\"", "BBBB"},
        {"comment_drops_eight", CommentFormatter, "\"ASCII...Hi\"", ".Hi\""},
        {"ucs2_hello_cut_to_four", Ucs2Text, "72, 0, 101, 0, 108, 0, 108, 0", "Hell"},
        {"ucs2_zero_low_byte_skipped", Ucs2Text, "0, 1, 65, 0, 66", "A"},
        {"gps_degrees_minutes_fraction", GpsDegreesText, "35/1, 3960/100, 0/1", "35 Degrees 39 Minutes 36 Seconds"},
        {"gps_degrees_seconds_given", GpsDegreesText, "151/1, 12/1, 3600/100", "151 Degrees 12 Minutes 36 Seconds"},
        {"gps_degrees_missing_parts", GpsDegreesText, "7/1", "7 Degrees 0 Minutes 0 Seconds"},
        {"gps_time", GpsTimeText, "14/1, 5/1, 305/10", "14:5:30"},
        {"gps_time_tie_even_up", GpsTimeText, "7/2, 0/1, 0/1", "4:0:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.want) << c.name;
}

TEST(TagTables, FlashTextRaisesOnTwoComponents)
{
    try {
        FlashText("25, 0");
        FAIL() << "no exception";
    } catch (const ExifError& e) {
        EXPECT_EQ(e.kind(), ExifErrorKind::NotAnInteger);
    }
}

TEST(TagTables, TextHelpers)
{
    const std::string orientation(Row(0x0112).DecodeList);
    EXPECT_EQ(DecodeListLookup(orientation, " 8\r"), "Clockwise 90\xB0");
    EXPECT_EQ(DecodeListLookup(orientation, "1"), "Normal");
    EXPECT_EQ(DecodeListLookup(orientation, "0"), "");
    EXPECT_EQ(DecodeListLookup("10:Flash,1:Daylight", "1"), "Daylight"); // "1" must not match inside "10"
    EXPECT_EQ(DecodeListLookup("", "1"), "");

    EXPECT_EQ(MakePrintable(std::string("a\0b\x1F\x7F", 5)), std::string("a.b.\x7F"));
    EXPECT_EQ(MakePrintable(std::string(60, 'x')).size(), 50u);

    const std::pair<const char*, double> rationals[] = {
        {"3/4", 0.75}, {" 1 1/2 ", 1.5}, {"-3/2", -1.5}, {"6", 0}, {"1/0", 0}, {"a/2", 0}, {"x 1/2", 0}, {"", 0},
        {"99999999999/1", 0},
    };
    for (const auto& [text, want] : rationals) EXPECT_DOUBLE_EQ(RationalTextValue(text), want) << text;

    EXPECT_EQ(FieldCount("a,b,,c", ','), 3);
    EXPECT_EQ(FieldCount("", ','), 0);
    EXPECT_EQ(NthField("a,b,,c", 1, ','), "a");
    EXPECT_EQ(NthField("a,b,,c", 3, ','), "");
    EXPECT_EQ(NthField("a,b,,c", 4, ','), "c");
    EXPECT_EQ(NthField("a,b,,c", 5, ','), "");

    EXPECT_EQ(FormatReal("%%%5.1f%%", 2.25), "%  2.2%");
    // The fast path must agree with printf for every flag, width and precision it takes.
    const double values[] = {0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 2.675, 1e-7, -38.065, 123456789.987654, 1e300};
    const char* templates[] = {"%f", "%0.0f", "%5.2f", "%-8.3f|", "%08.2f", "%3f", "%.10f", "%0.1f"};
    for (const char* t : templates)
        for (const double v : values) {
            char want[512];
            std::snprintf(want, sizeof want, t, v);
            EXPECT_EQ(FormatReal(t, v), want) << t << " " << v;
        }
    EXPECT_EQ(FormatReal("%d %s", 1.0), "%d %s"); // only floating conversions are applied
    EXPECT_EQ(FormatReal("%999.999f", 1.0).size(), 66u); // width and precision cut to 64
    EXPECT_EQ(ComponentSize(5), 8u);
    EXPECT_EQ(ComponentSize(13), 0u);
}

} // namespace
} // namespace telvarin::metadata
