#include "metadata/tag_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "metadata/exif_error.h"
#include "text/rounding.h"
#include "text/trim.h"

namespace telvarin::metadata {

namespace {

struct RawRow {
    std::uint16_t tag;
    const char* name;
    const char* description = nullptr; // stored description; derived from the name when absent
    const char* decodeList = nullptr;
    const char* templ = nullptr;
    TagFormatter formatter = nullptr;
};

// Tag rows of the main table, in table order (ascending tag numbers, which
// FindTagDefinition's binary search relies on; a test checks it). Names are
// kept exactly as spelled, "GrayReponseUnit" included, because lookups by name
// and the descriptions derived from them depend on the spelling.
const RawRow kMainRows[] = {
    {0x0001, "InteroperabilityIndex"},
    {0x0002, "InteroperabilityVersion"},
    {0x000B, "ACDComment"},
    {0x00FE, "NewSubfileType"},
    {0x00FF, "SubfileType"},
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression", nullptr, "6:Jpeg,3:Uncompressed,1:TIFF", nullptr, nullptr},
    {0x0106, "PhotometricInterpretation", nullptr, "1:Monochrome,2:RGB,6:YCbCr", nullptr, nullptr},
    {0x010A, "FillOrder"},
    {0x010D, "DocumentName"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation", nullptr, "1:Normal,3:Rotated 180\xB0" ",6:CounterClockwise 90\xB0" ",8:Clockwise 90\xB0" "", nullptr, nullptr},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x0118, "MinSampleValue"},
    {0x0119, "MaxSampleValue"},
    {0x011A, "XResolution", nullptr, nullptr, "%5.2f", nullptr},
    {0x011B, "YResolution", nullptr, nullptr, "%5.2f", nullptr},
    {0x011C, "PlanarConfiguration"},
    {0x011D, "PageName"},
    {0x011E, "XPosition"},
    {0x011F, "YPosition"},
    {0x0120, "FreeOffsets"},
    {0x0121, "FreeByteCounts"},
    {0x0122, "GrayReponseUnit"},
    {0x0123, "GrayReponseCurve"},
    {0x0124, "T4Options"},
    {0x0125, "T6Options"},
    {0x0128, "ResolutionUnit", nullptr, "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0x0129, "PageNumber"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013C, "HostComputer"},
    {0x013D, "Predictor"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0140, "ColorMap"},
    {0x0141, "HalfToneHints"},
    {0x0142, "TileWidth"},
    {0x0143, "TileLength"},
    {0x0144, "TileOffsets"},
    {0x0145, "TileByteCounts"},
    {0x014A, "SubIFDs"},
    {0x014C, "InkSet"},
    {0x014D, "InkNames"},
    {0x014E, "NumberOfInks"},
    {0x0150, "DotRange"},
    {0x0151, "TargetPrinter"},
    {0x0152, "ExtraSample"},
    {0x0153, "SampleFormat"},
    {0x0154, "SMinSampleValue"},
    {0x0155, "SMaxSampleValue"},
    {0x0156, "TransferRange"},
    {0x0157, "ClipPath"},
    {0x0158, "XClipPathUnits"},
    {0x0159, "YClipPathUnits"},
    {0x015A, "Indexed"},
    {0x015B, "JPEGTables"},
    {0x015F, "OPIProxy"},
    {0x0200, "JPEGProc"},
    {0x0201, "JPEGInterchangeFormat"},
    {0x0202, "JPEGInterchangeFormatLength"},
    {0x0203, "JPEGRestartInterval"},
    {0x0205, "JPEGLosslessPredictors"},
    {0x0206, "JPEGPointTransforms"},
    {0x0207, "JPEGQTables"},
    {0x0208, "JPEGDCTables"},
    {0x0209, "JPEGACTables"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning", nullptr, "1:Centered,2:Co-sited", nullptr, nullptr},
    {0x0214, "ReferenceBlackWhite"},
    {0x02BC, "ExtensibleMetadataPlatform"},
    {0x0301, "Gamma"},
    {0x0302, "ICCProfileDescriptor"},
    {0x0303, "SRGBRenderingIntent"},
    {0x0304, "ImageTitle"},
    {0x1000, "RelatedImageFileFormat"},
    {0x1001, "RelatedImageWidth"},
    {0x1002, "RelatedImageHeight"},
    {0x5001, "ResolutionXUnit"},
    {0x5002, "ResolutionYUnit"},
    {0x5003, "ResolutionXLengthUnit"},
    {0x5004, "ResolutionYLengthUnit"},
    {0x5005, "PrintFlags"},
    {0x5006, "PrintFlagsVersion"},
    {0x5007, "PrintFlagsCrop"},
    {0x5008, "PrintFlagsBleedWidth"},
    {0x5009, "PrintFlagsBleedWidthScale"},
    {0x500A, "HalftoneLPI"},
    {0x500B, "HalftoneLPIUnit"},
    {0x500C, "HalftoneDegree"},
    {0x500D, "HalftoneShape"},
    {0x500E, "HalftoneMisc"},
    {0x500F, "HalftoneScreen"},
    {0x5010, "JPEGQuality"},
    {0x5011, "GridSize"},
    {0x5012, "ThumbnailFormat"},
    {0x5013, "ThumbnailWidth"},
    {0x5014, "ThumbnailHeight"},
    {0x5015, "ThumbnailColorDepth"},
    {0x5016, "ThumbnailPlanes"},
    {0x5017, "ThumbnailRawBytes"},
    {0x5018, "ThumbnailSize"},
    {0x5019, "ThumbnailCompressedSize"},
    {0x501A, "ColorTransferFunction"},
    {0x501B, "ThumbnailData"},
    {0x5020, "ThumbnailImageWidth"},
    {0x5021, "ThumbnailImageHeight"},
    {0x5022, "ThumbnailBitsPerSample"},
    {0x5023, "ThumbnailCompression"},
    {0x5024, "ThumbnailPhotometricInterp"},
    {0x5025, "ThumbnailImageDescription"},
    {0x5026, "ThumbnailEquipMake"},
    {0x5027, "ThumbnailEquipModel"},
    {0x5028, "ThumbnailStripOffsets"},
    {0x5029, "ThumbnailOrientation"},
    {0x502A, "ThumbnailSamplesPerPixel"},
    {0x502B, "ThumbnailRowsPerStrip"},
    {0x502C, "ThumbnailStripBytesCount"},
    {0x502D, "ThumbnailResolutionX"},
    {0x502E, "ThumbnailResolutionY"},
    {0x502F, "ThumbnailPlanarConfig"},
    {0x5030, "ThumbnailResolutionUnit"},
    {0x5031, "ThumbnailTransferFunction"},
    {0x5032, "ThumbnailSoftwareUsed"},
    {0x5033, "ThumbnailDateTime"},
    {0x5034, "ThumbnailArtist"},
    {0x5035, "ThumbnailWhitePoint"},
    {0x5036, "ThumbnailPrimaryChromaticities"},
    {0x5037, "ThumbnailYCbCrCoefficients"},
    {0x5038, "ThumbnailYCbCrSubsampling"},
    {0x5039, "ThumbnailYCbCrPositioning"},
    {0x503A, "ThumbnailRefBlackWhite"},
    {0x503B, "ThumbnailCopyRight"},
    {0x5090, "LuminanceTable"},
    {0x5091, "ChrominanceTable"},
    {0x5100, "FrameDelay"},
    {0x5101, "LoopCount"},
    {0x5110, "PixelUnit"},
    {0x5111, "PixelPerUnitX"},
    {0x5112, "PixelPerUnitY"},
    {0x5113, "PaletteHistogram"},
    {0x800D, "ImageID"},
    {0x80E3, "Matteing"},
    {0x80E4, "DataType"},
    {0x80E5, "ImageDepth"},
    {0x80E6, "TileDepth"},
    {0x828D, "CFARepeatPatternDim"},
    {0x828E, "CFAPattern"},
    {0x828F, "BatteryLevel"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime", nullptr, nullptr, "%s sec", nullptr},
    {0x829D, "FNumber", nullptr, nullptr, "F%0.1f", nullptr},
    {0x83BB, "IPTC/NAA", "IPTC/NAA", nullptr, nullptr, nullptr},
    {0x84E3, "IT8RasterPadding"},
    {0x84E5, "IT8ColorTable"},
    {0x8649, "ImageResourceInformation"},
    {0x8769, "ExifOffset"},
    {0x8773, "InterColorProfile"},
    {0x8822, "ExposureProgram", nullptr, "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode", nullptr, nullptr},
    {0x8824, "SpectralSensitivity"},
    {0x8825, "GPSInfo"},
    {0x8827, "ISOSpeedRatings"},
    {0x8828, "OECF"},
    {0x8829, "Interlace"},
    {0x882A, "TimeZoneOffset"},
    {0x882B, "SelfTimerMode"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9101, "ComponentsConfiguration", nullptr, nullptr, nullptr, ComponentsText},
    {0x9102, "CompressedBitsPerPixel"},
    {0x9201, "ShutterSpeedValue", nullptr, nullptr, nullptr, ShutterSpeedText},
    {0x9202, "ApertureValue", nullptr, nullptr, "F%0.1f", nullptr},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue", nullptr, nullptr, "F%0.1f", nullptr},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode", nullptr, "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial", nullptr, nullptr},
    {0x9208, "LightSource", nullptr, "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,10:Flash,17:Std A,18:Std B,19:Std C", nullptr, nullptr},
    {0x9209, "Flash", nullptr, nullptr, nullptr, FlashText},
    {0x920A, "FocalLength", nullptr, nullptr, "%5.2f mm", nullptr},
    {0x920B, "FlashEnergy"},
    {0x920C, "SpatialFrequencyResponse"},
    {0x920D, "Noise"},
    {0x920E, "FocalPlaneXResolution"},
    {0x920F, "FocalPlaneYResolution"},
    {0x9210, "FocalPlaneResolutionUnit", nullptr, "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0x9211, "ImageNumber"},
    {0x9212, "SecurityClassification"},
    {0x9213, "ImageHistory"},
    {0x9214, "SubjectLocation"},
    {0x9215, "ExposureIndex"},
    {0x9216, "TIFF/EPStandardID"},
    {0x9217, "SensingMethod"},
    {0x923F, "StoNits"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment", nullptr, nullptr, nullptr, CommentFormatter},
    {0x9290, "SubSecTime"},
    {0x9291, "SubSecTimeOriginal"},
    {0x9292, "SubSecTimeDigitized"},
    {0x953C, "ImageSourceData"},
    {0x9C9B, "Title", nullptr, nullptr, nullptr, Ucs2Text},
    {0x9C9C, "Comments", nullptr, nullptr, nullptr, Ucs2Text},
    {0x9C9D, "Author", nullptr, nullptr, nullptr, Ucs2Text},
    {0x9C9E, "Keywords", nullptr, nullptr, nullptr, Ucs2Text},
    {0x9C9F, "Subject", nullptr, nullptr, nullptr, Ucs2Text},
    {0xA000, "FlashPixVersion"},
    {0xA001, "ColorSpace", nullptr, "0:sBW,1:sRGB", nullptr, nullptr},
    {0xA002, "ExifImageWidth"},
    {0xA003, "ExifImageLength"},
    {0xA004, "RelatedSoundFile"},
    {0xA005, "InteroperabilityOffset"},
    {0xA20B, "FlashEnergy"},
    {0xA20C, "SpatialFrequencyResponse"},
    {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"},
    {0xA210, "FocalPlaneResolutionUnit", nullptr, "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0xA211, "ImageNumber"},
    {0xA212, "SecurityClassification"},
    {0xA213, "ImageHistory"},
    {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"},
    {0xA216, "TIFF/EPStandardID", "TIFF/EPStandardID", nullptr, nullptr, nullptr},
    {0xA217, "SensingMethod", nullptr, "0:Unknown,1:MonochromeArea,2:OneChipColorArea,3:TwoChipColorArea,4:ThreeChipColorArea,5:ColorSequentialArea,6:MonochromeLinear,7:TriLinear,8:ColorSequentialLinear", nullptr, nullptr},
    {0xA300, "FileSource", nullptr, "1:Unknown,3:Digital Still Camera", nullptr, nullptr},
    {0xA301, "SceneType", nullptr, "0:Unknown,1:Directly Photographed", nullptr, nullptr},
    {0xA302, "CFAPattern"},
    {0xA401, "CustomRendered", nullptr, "0:Normal process,1:Custom process", nullptr, nullptr},
    {0xA402, "ExposureMode", nullptr, "0:Auto,1:Manual,2:Auto bracket", nullptr, nullptr},
    {0xA403, "WhiteBalance", nullptr, "0:Auto,1:Manual", nullptr, nullptr},
    {0xA404, "DigitalZoomRatio"},
    {0xA405, "FocalLengthin35mmFilm", "Focal Length in 35mm Film", nullptr, "%5.0fmm", nullptr},
    {0xA406, "SceneCaptureType", nullptr, "0:Standard,1:Landscape,2:Portrait,3:Night scene", nullptr, nullptr},
    {0xA407, "GainControl", nullptr, "0:None,1:Low gain up,2:High gain up,3:Low gain down,4:High gain down", nullptr, nullptr},
    {0xA408, "Contrast", nullptr, "0:Normal,1:Soft,2:Hard", nullptr, nullptr},
    {0xA409, "Saturation", nullptr, "0:Normal,1:Low,2:High", nullptr, nullptr},
    {0xA40A, "Sharpness", nullptr, "0:Normal,1:Soft,2:Hard", nullptr, nullptr},
    {0xA40B, "DeviceSettingDescription"},
    {0xA40C, "SubjectDistanceRange", nullptr, "0:Unknown,1:Macro,2:Close view,3:Distant view", nullptr, nullptr},
    {0xA420, "ImageUniqueID"},
};

const RawRow kGpsRows[] = {
    {0x0000, "GPSVersionID"},
    {0x0001, "GPSLatitudeRef"},
    {0x0002, "GPSLatitude", nullptr, nullptr, nullptr, GpsDegreesText},
    {0x0003, "GPSLongitudeRef"},
    {0x0004, "GPSLongitude", nullptr, nullptr, nullptr, GpsDegreesText},
    {0x0005, "GPSAltitudeRef", nullptr, "0:Sealevel", nullptr, nullptr},
    {0x0006, "GPSAltitude"},
    {0x0007, "GPSTimeStamp", nullptr, nullptr, nullptr, GpsTimeText},
    {0x0008, "GPSSatellites"},
    {0x0009, "GPSStatus"},
    {0x000A, "GPSMeasureMode"},
    {0x000B, "GPSDOP"},
    {0x000C, "GPSSpeedRef"},
    {0x000D, "GPSSpeed"},
    {0x000E, "GPSTrackRef"},
    {0x000F, "GPSTrack"},
    {0x0010, "GPSImageDirectionRef"},
    {0x0011, "GPSImageDirection"},
    {0x0012, "GPSMapDatum"},
    {0x0013, "GPSDestLatitudeRef"},
    {0x0014, "GPSDestLatitude", nullptr, nullptr, nullptr, GpsDegreesText},
    {0x0015, "GPSDestLongitudeRef"},
    {0x0016, "GPSDestLongitude", nullptr, nullptr, nullptr, GpsDegreesText},
    {0x0017, "GPSDestBearingkRef"},
    {0x0018, "GPSDestBearing"},
    {0x0019, "GPSDestDistanceRef"},
    {0x001A, "GPSDestDistance"},
    {0x001B, "GPSProcessingMode"},
    {0x001C, "GPSAreaInformation"},
    {0x001D, "GPSDateStamp"},
    {0x001E, "GPSDifferential"},
};

static_assert(std::size(kMainRows) == kMainTagRowCount);
static_assert(std::size(kGpsRows) == 31);

struct Tables {
    std::vector<std::string> descriptions; // owns completed descriptions; never resized after build
    std::vector<TTagEntry> main;
    std::vector<TTagEntry> gps;
};

TTagEntry RowEntry(const RawRow& row, std::string_view description)
{
    TTagEntry e;
    e.Tag = row.tag;
    e.Name = row.name;
    e.Description = description;
    e.DecodeList = row.decodeList ? std::string_view(row.decodeList) : std::string_view();
    e.Template = row.templ ? std::string_view(row.templ) : std::string_view();
    e.Formatter = row.formatter;
    return e;
}

const Tables& BuildTables()
{
    // Built once, with every missing description completed, before any lookup
    // can see the rows; C++ runs this initialisation exactly once, thread-safely.
    static const Tables tables = [] {
        Tables t;
        const RawRow defaultRow{0, "Unknown"};
        std::vector<const RawRow*> all;
        for (const auto& r : kMainRows) all.push_back(&r);
        all.push_back(&defaultRow);
        for (const auto& r : kGpsRows) all.push_back(&r);
        t.descriptions.reserve(all.size());
        for (const RawRow* r : all)
            t.descriptions.push_back(r->description ? std::string(r->description) : SplitDescription(r->name));
        std::size_t i = 0;
        for (const auto& r : kMainRows) t.main.push_back(RowEntry(r, t.descriptions[i++]));
        t.main.push_back(RowEntry(defaultRow, t.descriptions[i++]));
        for (const auto& r : kGpsRows) t.gps.push_back(RowEntry(r, t.descriptions[i++]));
        return t;
    }();
    return tables;
}

bool IsUpperAz(char c) { return c >= 'A' && c <= 'Z'; }

char FoldAz(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAzCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAz(a[i]) != FoldAz(b[i])) return false;
    return true;
}

// A decimal 32-bit integer with an optional sign, after optional leading
// spaces; nothing may follow the digits.
bool ParseInt32(std::string_view s, std::int32_t& out)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

std::string ZeroDecimals(double v) { return FormatReal("%0.0f", v); }

void AppendInt(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace

const std::vector<TTagEntry>& MainTagTable() { return BuildTables().main; }

const std::vector<TTagEntry>& GpsTagTable() { return BuildTables().gps; }

std::string SplitDescription(std::string_view name)
{
    std::string out;
    if (name.empty()) return out;
    out.reserve(name.size() + 8);
    out += name[0];
    for (std::size_t i = 1; i < name.size(); ++i) {
        // The first character counts as a capital, so the second never gets a space.
        const bool prevUpper = i == 1 || IsUpperAz(name[i - 1]);
        if (IsUpperAz(name[i]) && !prevUpper) out += ' ';
        out += name[i];
    }
    return out;
}

TTagEntry FindTagDefinition(std::uint16_t tag, TagGroup group) { return FindTagRow(tag, group); }

const TTagEntry& FindTagRow(std::uint16_t tag, TagGroup group)
{
    const Tables& t = BuildTables();
    if (group == TagGroup::Gps) {
        // The GPS rows are numbered 0 to 30 in order.
        if (tag < t.gps.size() && t.gps[tag].Tag == tag) return t.gps[tag];
        return t.main[kMainTagRowCount];
    }
    // A dense copy of the main table's numbers keeps the search in two cache lines' reach.
    static const std::array<std::uint16_t, kMainTagRowCount> numbers = [] {
        std::array<std::uint16_t, kMainTagRowCount> n{};
        for (std::size_t i = 0; i < kMainTagRowCount; ++i) n[i] = kMainRows[i].tag;
        return n;
    }();
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), tag);
    if (it != numbers.end() && *it == tag) return t.main[static_cast<std::size_t>(it - numbers.begin())];
    return t.main[kMainTagRowCount];
}

int FindTableRowByName(std::string_view name)
{
    const auto& rows = MainTagTable();
    for (std::size_t i = 0; i < kMainTagRowCount; ++i)
        if (EqualsIgnoringAzCase(rows[i].Name, name)) return static_cast<int>(i);
    return -1;
}

std::size_t ComponentSize(unsigned type)
{
    static constexpr std::size_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < 13 ? kSizes[type] : 0;
}

std::int32_t BytesToInt(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    // Shifting a 32-bit accumulator keeps exactly the low 32 bits of the fold.
    // so only the last four bytes (big-endian) or the first four (little-endian) count.
    std::uint32_t v = 0;
    if (bigEndian) {
        for (std::uint8_t b : bytes.last(std::min<std::size_t>(bytes.size(), 4))) v = (v << 8) | b;
    } else {
        const auto low = bytes.first(std::min<std::size_t>(bytes.size(), 4));
        for (auto it = low.rbegin(); it != low.rend(); ++it) v = (v << 8) | *it;
    }
    return static_cast<std::int32_t>(v);
}

std::string FormatReal(std::string_view templ, double value)
{
    std::string out;
    bool converted = false;
    std::size_t i = 0;
    while (i < templ.size()) {
        const char c = templ[i];
        if (c != '%') {
            const auto next = std::min(templ.find('%', i), templ.size());
            out.append(templ.substr(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 < templ.size() && templ[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // Rebuild the conversion from its parsed parts, so that the format handed
        // to snprintf holds exactly one floating conversion and nothing else.
        std::size_t j = i + 1;
        std::string flags;
        while (j < templ.size() && std::strchr("-+ #0", templ[j]) != nullptr && templ[j] != '\0') {
            if (flags.find(templ[j]) == std::string::npos) flags += templ[j];
            ++j;
        }
        int width = -1;
        while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') {
            width = std::min((width < 0 ? 0 : width) * 10 + (templ[j] - '0'), 64);
            ++j;
        }
        int precision = -1;
        if (j < templ.size() && templ[j] == '.') {
            precision = 0;
            ++j;
            while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') {
                precision = std::min(precision * 10 + (templ[j] - '0'), 64);
                ++j;
            }
        }
        if (!converted && j < templ.size() && std::strchr("fFeEgG", templ[j]) != nullptr) {
            char buf[512];
            if (templ[j] == 'f' && std::isfinite(value) && flags.find_first_not_of("-0") == std::string::npos) {
                // The common case, without printf's machinery: to_chars gives the
                // same exactly rounded digits as printf's %f (ties to even).
                const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                             precision < 0 ? 6 : precision);
                const auto len = static_cast<int>(r.ptr - buf);
                const int pad = std::max(0, width - len);
                if (flags.find('-') != std::string::npos) {
                    out.append(buf, r.ptr);
                    out.append(static_cast<std::size_t>(pad), ' ');
                } else if (flags.find('0') != std::string::npos) {
                    const bool negative = buf[0] == '-';
                    if (negative) out += '-';
                    out.append(static_cast<std::size_t>(pad), '0');
                    out.append(buf + (negative ? 1 : 0), r.ptr);
                } else {
                    out.append(static_cast<std::size_t>(pad), ' ');
                    out.append(buf, r.ptr);
                }
            } else {
                std::string conversion = "%" + flags;
                if (width >= 0) conversion += std::to_string(width);
                if (precision >= 0) conversion += "." + std::to_string(precision);
                conversion += templ[j];
                const int n = std::snprintf(buf, sizeof buf, conversion.c_str(), value);
                if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
            }
            converted = true;
            i = j + 1;
            continue;
        }
        out += c; // not a conversion we apply: kept as text
        ++i;
    }
    return out;
}

std::string FormatValue(std::span<const std::uint8_t> raw, unsigned type, std::string_view decodeList,
                        std::string_view templ, bool bigEndian)
{
    const std::size_t size = ComponentSize(type);
    if (size == 0) return "0";
    const std::size_t n = std::min<std::size_t>(raw.size() / size, 8);
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        if (!text.empty()) text += ", ";
        const auto component = raw.subspan(k * size, size);
        switch (type) {
        case 1: case 3: case 4: case 6: case 8: case 9: {
            if (decodeList.empty()) {
                AppendInt(text, BytesToInt(component, bigEndian));
            } else {
                std::string v;
                AppendInt(v, BytesToInt(component, bigEndian));
                text += DecodeListLookup(decodeList, v);
            }
            break;
        }
        case 5: case 10:
            AppendInt(text, BytesToInt(component.first(4), bigEndian));
            text += '/';
            AppendInt(text, BytesToInt(component.subspan(4), bigEndian));
            if (!decodeList.empty()) text += DecodeListLookup(decodeList, text);
            break;
        case 11: case 12:
            text += "-9999.99";
            break;
        default: // 2 ASCII, 7 UNDEFINED: the parser shows these itself
            text += '?';
            break;
        }
    }
    if (templ.empty()) return text;
    if (const auto at = templ.find("%s"); at != std::string_view::npos) {
        std::string out(templ.substr(0, at));
        out += text;
        out += templ.substr(at + 2);
        return out;
    }
    return FormatReal(templ, NumericValue(raw, type, bigEndian));
}

double NumericValue(std::span<const std::uint8_t> raw, unsigned type, bool bigEndian)
{
    switch (type) {
    case 1: case 3: case 4: case 6: case 8: case 9:
        return BytesToInt(raw, bigEndian);
    case 5: case 10: {
        if (raw.size() < 8) return 0;
        const std::int32_t den = BytesToInt(raw.subspan(4, 4), bigEndian);
        if (den == 0) return 0;
        return static_cast<double>(BytesToInt(raw.first(4), bigEndian)) / den;
    }
    case 11: {
        if (raw.size() < 4) return 0;
        const auto bits = static_cast<std::uint32_t>(BytesToInt(raw.first(4), bigEndian));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return std::isfinite(f) ? f : 0.0;
    }
    case 12: {
        if (raw.size() < 8) return 0;
        const auto a = static_cast<std::uint32_t>(BytesToInt(raw.first(4), bigEndian));
        const auto b = static_cast<std::uint32_t>(BytesToInt(raw.subspan(4, 4), bigEndian));
        const std::uint64_t bits = bigEndian ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return std::isfinite(d) ? d : 0.0;
    }
    default:
        return 0;
    }
}

std::string DecodeListLookup(std::string_view decodeList, std::string_view key)
{
    const std::string_view trimmedKey = text::trimBlanksAndControls(key);
    if (trimmedKey.find_first_of(",:") == std::string_view::npos) {
        // A key without separators can only match a whole "key:" at the start
        // of an item: walk the items instead of building the padded texts.
        std::size_t at = 0;
        while (at <= decodeList.size()) {
            const auto end = std::min(decodeList.find(',', at), decodeList.size());
            const std::string_view item = decodeList.substr(at, end - at);
            if (item.size() > trimmedKey.size() && item.substr(0, trimmedKey.size()) == trimmedKey &&
                item[trimmedKey.size()] == ':')
                return std::string(item.substr(trimmedKey.size() + 1));
            at = end + 1;
        }
        return {};
    }
    std::string k = ",";
    k += text::trimBlanksAndControls(key);
    k += ':';
    std::string list = ",";
    list += decodeList;
    list += ',';
    const auto at = list.find(k);
    if (at == std::string::npos) return {};
    const auto from = at + k.size();
    return list.substr(from, list.find(',', from) - from);
}

std::string MakePrintable(std::string text)
{
    std::string out = std::move(text);
    if (out.size() > 50) out.resize(50);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '.';
    return out;
}

double RationalTextValue(std::string_view text)
{
    text = text::trimBlanksAndControls(text);
    std::int32_t whole = 0;
    std::string_view fraction = text;
    if (const auto space = text.find(' '); space != std::string_view::npos) {
        if (!ParseInt32(text.substr(0, space), whole)) return 0;
        fraction = text.substr(space + 1);
    }
    const auto slash = fraction.find('/');
    if (slash == std::string_view::npos) return 0;
    std::int32_t num = 0, den = 0;
    if (!ParseInt32(fraction.substr(0, slash), num) || !ParseInt32(fraction.substr(slash + 1), den) || den == 0)
        return 0;
    return (static_cast<double>(whole) * den + num) / den;
}

int FieldCount(std::string_view text, char separator)
{
    return static_cast<int>(std::count(text.begin(), text.end(), separator));
}

std::string NthField(std::string_view text, int n, char separator)
{
    if (n < 1) return {};
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    const auto end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string FlashText(const std::string& text)
{
    std::int32_t v = 0;
    if (!ParseInt32(text, v)) throw ExifError(ExifErrorKind::NotAnInteger, text);
    std::string out = (v & 1) ? "On" : "Off";
    switch (v & 6) {
    case 2: out += ", UNKNOWN"; break;
    case 4: out += ", no strobe return"; break;
    case 6: out += ", strobe return"; break;
    default: break;
    }
    switch (v & 24) {
    case 8: out += ", forced"; break;
    case 16: out += ", surpressed"; break;
    case 24: out += ", auto mode"; break;
    default: break;
    }
    if (v & 32) out += ", no flash function";
    if (v & 64) out += ", red-eye reduction";
    return out;
}

std::string ShutterSpeedText(const std::string& text)
{
    // The value is in APEX units: the exposure time is 2 to the power -v seconds.
    const double t = std::pow(2.0, -RationalTextValue(text));
    std::string out = FormatReal("%4.4f sec", t);
    if (t <= 0.5) out += " (1/" + std::to_string(text::roundHalfEvenToInt(1.0 / t)) + ")";
    return out;
}

std::string ComponentsText(const std::string& text)
{
    static constexpr const char* kNames[7] = {nullptr, "Y", "Cb", "Cr", "R", "G", "B"};
    std::string out;
    for (std::size_t i = 1; i <= 4 && i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 1 && c <= 6) out += kNames[c];
    }
    return out;
}

std::string CommentFormatter(const std::string& text) { return text.size() > 8 ? text.substr(8) : std::string(); }

std::string Ucs2Text(const std::string& text)
{
    // The text lists the bytes of UTF-16LE characters; the odd fields hold the
    // low bytes, which is the whole character for Latin text.
    std::string out;
    const int c = FieldCount(text, ',');
    for (int k = 1; k <= c; k += 2) {
        std::int32_t v = 0;
        if (ParseInt32(NthField(text, k, ','), v) && (v & 0xFF) != 0) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

namespace {

struct ThreeValues {
    double a, b, c;
};

ThreeValues SplitThree(const std::string& text)
{
    return {RationalTextValue(NthField(text, 1, ',')), RationalTextValue(NthField(text, 2, ',')),
            RationalTextValue(NthField(text, 3, ','))};
}

} // namespace

std::string GpsDegreesText(const std::string& text)
{
    auto [degrees, minutes, seconds] = SplitThree(text);
    if (seconds == 0) {
        // Minutes given with a fraction and no seconds: the fraction becomes seconds.
        const double whole = std::trunc(minutes);
        seconds = (minutes - whole) * 100 * 0.6;
        minutes = whole;
    }
    return ZeroDecimals(degrees) + " Degrees " + ZeroDecimals(minutes) + " Minutes " + ZeroDecimals(seconds) +
           " Seconds";
}

std::string GpsTimeText(const std::string& text)
{
    const auto [h, m, s] = SplitThree(text);
    return ZeroDecimals(h) + ":" + ZeroDecimals(m) + ":" + ZeroDecimals(s);
}

} // namespace telvarin::metadata
