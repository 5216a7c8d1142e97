#pragma once
// EXIF tag tables and value formatting.
//
// The directory parser (exif_reader.h) turns every tag of an EXIF block into a
// line of its listing and an entry of its tag list; this header holds what it
// needs for that: the row type, the main table (IFD0 and its sub-directories)
// and the GPS table, the derivation of readable descriptions from tag names,
// and the routines that turn a raw value into display text.
//
// Text encoding: the formatting routines work on Windows-1252 text, one byte
// per character, because character counts and byte positions (the 50-character
// cut, the component characters of ComponentsConfiguration, the UCS-2 bytes of
// Title) are defined per byte. The EXIF record converts the finished display
// text to UTF-8 when it stores it. Table texts are ASCII except the degree sign
// in Orientation's decode list, which is the Windows-1252 byte 0xB0.
//
// Thread safety: the tables are built and their descriptions completed on
// first use (thread-safe); afterwards everything here is read-only and may be
// used from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvarin::metadata {

// A tag-specific rewrite of the display text built so far (Windows-1252 in and
// out). May throw ExifError (FlashText does for a text that is not an integer).
using TagFormatter = std::string (*)(const std::string& text);

// One definition row of the tables, or one parsed tag of an EXIF record.
// Name, Description, DecodeList and Template refer to the process-lifetime
// tables (or to string literals): they never dangle. Everything else is owned.
struct TTagEntry {
    std::int32_t Origin = 0;         // 0 for table rows and parsed EXIF tags
    std::uint16_t ValueType = 0;     // TIFF type 1..12 of a parsed value; 0 in table rows
    std::uint16_t Tag = 0;           // tag number; 0 marks the default row "Unknown"
    std::string_view Name;           // as spelled in the tables (misspellings kept)
    std::string_view Description;    // label used in listings
    std::string_view DecodeList;     // "value:meaning,value:meaning,..." or empty
    std::string Text;                // display text of a parsed tag, UTF-8; empty in rows
    std::vector<std::uint8_t> RawBytes; // raw value of a parsed tag
    std::int32_t RawAt = 0;          // buffer offset of the raw value in the EXIF segment
    std::string_view Template;       // printf-style template ("%5.2f", "%s sec") or empty
    std::int32_t ByteCount = 0;      // RawBytes.size()
    TagFormatter Formatter = nullptr; // tag-specific rewrite, or none
};

// Directory group: which table a tag number is looked up in.
enum class TagGroup { Main, Gps };

// Number of tag rows in the main table; the default row follows them.
inline constexpr std::size_t kMainTagRowCount = 250;

// The main table: 250 tag rows followed by the default row (tag 0, "Unknown").
// Descriptions are already completed.
const std::vector<TTagEntry>& MainTagTable();

// The GPS table, 31 rows, descriptions completed.
const std::vector<TTagEntry>& GpsTagTable();

// Readable description from a tag name: a space goes before every capital A-Z
// whose preceding character is not a capital A-Z; the first character counts
// as a capital. "ExposureTime" -> "Exposure Time", "FNumber" -> "FNumber",
// "TIFF/EPStandardID" -> "TIFF/ EPStandard ID".
std::string SplitDescription(std::string_view name);

// A copy of the row for `tag` in `group`'s table, or of the default row
// (Tag 0, Name and Description "Unknown") when the number is not listed.
TTagEntry FindTagDefinition(std::uint16_t tag, TagGroup group);

// The same row, by reference into the process-lifetime table.
const TTagEntry& FindTagRow(std::uint16_t tag, TagGroup group);

// Index of the first of the 250 main-table tag rows whose name equals `name`
// ignoring the case of a-z, or -1.
int FindTableRowByName(std::string_view name);

// Bytes per component of a TIFF type (1..12); 0 for every other type.
std::size_t ComponentSize(unsigned type);

// Folds a byte string of any length into an integer: big-endian means the
// first byte is the most significant. The low 32 bits are read as a signed
// 32-bit integer, so a two-byte value is never sign-extended (0xFFFF -> 65535).
std::int32_t BytesToInt(std::span<const std::uint8_t> bytes, bool bigEndian);

// Display text of a raw value (Windows-1252): at most eight components joined
// by ", "; integers in decimal or through the decode list, rationals as
// "n/d", FLOAT and DOUBLE as "-9999.99", ASCII and UNDEFINED as "?"; then the
// template ("%s" is replaced by the text, any other template formats
// NumericValue of the whole raw value). "0" for a type without a size.
std::string FormatValue(std::span<const std::uint8_t> raw, unsigned type,
                        std::string_view decodeList, std::string_view templ, bool bigEndian);

// The value as a real number: integer types fold the whole raw value, rational
// types divide the first two 32-bit halves, FLOAT and DOUBLE read the first
// IEEE value in the given byte order; ASCII, UNDEFINED, unknown types, a zero
// denominator or too few bytes give 0. Never throws.
double NumericValue(std::span<const std::uint8_t> raw, unsigned type, bool bigEndian);

// The meaning of `key` in a decode list ("6:Jpeg,3:Uncompressed"), or empty
// text when the key (trimmed of spaces and controls) is not listed.
std::string DecodeListLookup(std::string_view decodeList, std::string_view key);

// At most the first 50 characters, every byte below 32 replaced by ".".
std::string MakePrintable(std::string text);

// Value of "n/d" or "w n/d" (a whole number, a space, a fraction); 0 for
// anything else, including a zero denominator. Never throws.
double RationalTextValue(std::string_view text);

// Number of separators in `text`.
int FieldCount(std::string_view text, char separator);

// The n-th (1-based) field of `text` between separators; empty when absent.
std::string NthField(std::string_view text, int n, char separator);

// Formats one real number with a printf template holding at most one
// floating conversion (%f, %e, %g with flags, width and precision; "%%" is a
// literal percent). C printf semantics: glibc rounds exactly, ties to even.
// Width and precision above 64 are cut to 64.
std::string FormatReal(std::string_view templ, double value);

// Tag-specific formatters: each takes the display text built so far and
// returns the new one (Windows-1252).
std::string FlashText(const std::string& text);       // throws ExifError unless an integer
std::string ShutterSpeedText(const std::string& text);
std::string ComponentsText(const std::string& text);
std::string CommentFormatter(const std::string& text);
std::string Ucs2Text(const std::string& text);
std::string GpsDegreesText(const std::string& text);
std::string GpsTimeText(const std::string& text);

} // namespace telvarin::metadata
