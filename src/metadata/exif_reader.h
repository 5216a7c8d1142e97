#pragma once
// EXIF reader: the JPEG segment walk, the EXIF record and its directories, and
// the carry-over of the old metadata into a re-encoded JPEG.
//
// TimgData is the container for one JPEG: the segments read (at most 20, in
// file order), references to the EXIF, APP13, comment and APP0 segments, a
// result text, and the EXIF record TImageInfo it owns. TImageInfo holds the
// listing (one "\r\n<description> = <text>" line per tag), the parsed tags and
// the few fields other code needs (maker, model, pixel size, thumbnail
// directory position, maker note).
//
// Texts are UTF-8. Raw EXIF text bytes are read as Windows-1252.
//
// Safety: every offset and count is checked against the segment before it is
// read; a directory is parsed at most once per record, nesting and the work
// per record are bounded (limits.h). No read leaves the segment, whatever the
// bytes.
//
// Thread safety: a container and its record belong to one thread at a time;
// different containers may be used on different threads.

#include <array>
#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/exif_error.h"
#include "metadata/limits.h"
#include "metadata/tag_tables.h"

namespace telvarin::metadata {

// A source of JPEG bytes read from its current position.
class JpegInput {
public:
    virtual ~JpegInput() = default;
    // Reads up to n bytes into dst; returns fewer only at the end of the data.
    // Throws std::system_error on a read error.
    virtual std::size_t Read(std::uint8_t* dst, std::size_t n) = 0;
};

// JPEG bytes held in memory (the bytes a shown picture was decoded from).
class MemoryJpegInput final : public JpegInput {
public:
    explicit MemoryJpegInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* dst, std::size_t n) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// JPEG bytes from a standard stream.
class StreamJpegInput final : public JpegInput {
public:
    explicit StreamJpegInput(std::istream& in) : in_(in) {}
    std::size_t Read(std::uint8_t* dst, std::size_t n) override;

private:
    std::istream& in_;
};

// A byte buffer with a byte order: what EXIF offsets refer to.
struct tEndInd {
    bool BigEndian = false;              // true for "MM" (Motorola), false for "II" (Intel)
    std::span<const std::uint8_t> Bytes; // the EXIF segment (length field first), owned by the container

    // Unsigned 16-bit and 32-bit values at a buffer offset, in this byte order.
    // Throw ExifError(IllegalConstruction) when the value is not wholly inside Bytes.
    std::uint32_t Read16(std::size_t offset) const;
    std::uint32_t Read32(std::size_t offset) const;
    // BytesToInt (tag_tables.h) in this byte order.
    std::int32_t BytesToInt(std::span<const std::uint8_t> bytes) const;
};

// One JPEG segment kept by the container.
struct tSection {
    std::vector<std::uint8_t> SegmentBytes; // length field (2 bytes, big-endian) + payload
    int Marker = 0;                         // second marker byte, e.g. 0xE1 for APP1
    int Length = 0;                         // value of the length field; SegmentBytes.size()
};

class TimgData;

// The EXIF record of one JPEG. Created and owned by a TimgData.
class TImageInfo : public tEndInd {
public:
    explicit TImageInfo(TimgData& owner);

    std::vector<TTagEntry> Tags; // one entry per parsed tag known to the tables, in parse order
    TimgData* Owner;             // the container (not owned)
    std::string VersionText;     // raw bytes of ExifVersion, at most 6
    std::string Maker;           // display text of Make, at most 32 characters
    std::string ModelName;       // display text of Model, at most 40 characters
    int PixelHeight = 0;         // ImageLength or ExifImageLength, whichever came last
    int PixelWidth = 0;          // ImageWidth or ExifImageWidth, whichever came last
    std::vector<std::uint8_t> MakerNoteBytes; // raw MakerNote value, not decoded
    std::string CommentText;     // UserComment without its 8-byte code, trimmed
    std::int64_t ThumbDirOffset = 0; // TIFF offset of the directory after IFD0; 0 when none
    std::int64_t ThumbSpan = 0;      // EXIF length + 3 - ThumbDirOffset
    std::string Listing;         // "\r\n<description> = <text>" per parsed tag
    std::int32_t MakerNoteAt = 0; // buffer offset of the MakerNote value

    // Buffer offset of the next-directory field that ThumbDirOffset was read
    // from (0 when none), and the end of everything the parsed directories use
    // (their entry tables and values): DropThumbnail cuts only behind it.
    std::size_t ThumbDirFieldAt = 0;
    std::size_t UsedDataEnd = 0;

    // Parses the directory at buffer offset `offset` (group Main for IFD0 and
    // its sub-directories, Gps for the GPS directory); exifLength is the
    // segment length less 6. Appends to Listing and Tags; records "Illegally
    // sized directory" in the owner's ResultText when the entry table does not
    // fit. Throws ExifError when a formatter fails (FlashText), which ends this
    // directory; errors inside sub-directories are contained there.
    void ParseDirectory(std::size_t offset, TagGroup group, std::int64_t exifLength);

    // Index of the first tag whose Name equals `name` ignoring a-z case, or -1.
    int FindTag(std::string_view name) const;
    // NumericValue of the named tag's raw value, 0 when absent.
    double TagNumber(std::string_view name) const;
    // TagNumber rounded to the nearest integer, ties to even.
    std::int64_t TagInteger(std::string_view name) const;
    // Appends a copy of `entry` unless its Tag is 0.
    void AddTag(const TTagEntry& entry);

    // Adds a "Focal Length in 35mm Film" tag and listing line estimated from
    // the focal length, the focal-plane resolution and the pixel size, unless
    // the record already has FocalLengthin35mmFilm or a figure is missing.
    void Estimate35mmFocalLength();

    // Cuts the EXIF segment just before the thumbnail directory (the directory
    // after IFD0), sets the length field and clears IFD0's next-directory
    // offset. Leaves the segment unchanged when there is no such directory
    // inside it, or when data used by the other directories lies behind it.
    void DropThumbnail();

    // After the pixels were turned as the Orientation tag said (and maybe
    // further): the tag becomes 1, upright, and the pixel dimensions
    // (ImageWidth/ImageLength, ExifImageWidth/ExifImageLength) width x height.
    // Written in place in the EXIF segment, in the block's byte order and each
    // tag's own type (SHORT or LONG); tags the block lacks are not added, and a
    // SHORT keeps its value when the size does not fit in it.
    void MarkUpright(std::uint32_t width, std::uint32_t height);

private:
    void ParseDirectoryAt(std::size_t offset, TagGroup group, std::int64_t exifLength, int depth);
    void ParseSubDirectory(std::size_t valueAt, TagGroup group, std::int64_t exifLength, int depth);

    std::vector<std::size_t> visited_; // directory offsets parsed so far
    int entriesLeft_ = kMaxEntriesPerRecord;
    std::size_t valueBytesLeft_ = kMaxValueBytesPerRecord;
};

// The container for one JPEG's metadata segments. Not copyable or movable:
// the record's buffers refer into its segment table.
class TimgData : public tEndInd {
public:
    TimgData();
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    std::array<tSection, kMaxSegments> SegmentTable;
    int SegmentCount = 0;
    tSection* ExifSeg = nullptr;    // the APP1 taken as EXIF
    tSection* IptcSeg = nullptr;    // the first APP13
    tSection* CommentSeg = nullptr; // the last COM
    tSection* App0Seg = nullptr;    // the last APP0
    std::string SourcePath;         // set by LoadFromPath when the file exists
    std::chrono::system_clock::time_point SourceTime{}; // last-write time of that file
    std::uint64_t SourceSize = 0;   // its size in bytes
    std::string ResultText;         // status of the last read (see LoadFromPath)
    std::unique_ptr<TImageInfo> Exif; // the EXIF record, or null

    // Back to the created state: no segments, no record, empty texts.
    void Reset();

    // Reads the metadata of a JPEG file (.jpg, .jpeg, .jpe in any case).
    // ResultText afterwards: empty (no such file), "Not an EXIF file" (other
    // extension, no SOI, or no EXIF, COM or APP13 segment), "Illegal Exif
    // construction" (the block could not be read), "<none>" (success).
    bool LoadFromPath(const std::string& path);

    // Walks the segments of a JPEG from its first byte up to the scan data,
    // keeping at most 20; takes the first APP1 among the first five segments as
    // EXIF and parses it. Returns HasMetadata(). Throws ExifError when the EXIF
    // block is malformed beyond what ResultText records, and std::system_error
    // on a read error; callers treat both as "no EXIF".
    bool ScanJpegSegments(JpegInput& in);
    bool ScanJpegSegments(std::span<const std::uint8_t> bytes);

    // Reads an EXIF block kept outside JPEG (TIFF structure, byte-order mark
    // first: what the readers of WebP, HEIF, AVIF, JPEG XL and camera RAW
    // files find) as the one EXIF segment of an otherwise empty container, so
    // that the listing, the overlay and the 35 mm estimate work as on JPEG.
    // Such a block is not bound to a segment's 64 KiB. Returns HasMetadata();
    // throws as ScanJpegSegments does.
    bool ScanExifBlock(std::span<const std::uint8_t> tiff);

    // True when an EXIF, comment or APP13 segment was found.
    bool HasMetadata() const;
    // True when the EXIF block carries a thumbnail directory worth dropping.
    bool ThumbnailPresent() const;

    // Writes SOI, the EXIF segment (or the APP0 segment, or DefaultJfifSegment),
    // the APP13 segment and the comment segment, each with its marker.
    void WriteLeadingSegments(std::vector<std::uint8_t>& out) const;

    // Rewrites the freshly encoded JPEG at `path` with this container's
    // leading segments in place of the encoder's own APP0/APP1/APP13/COM. The
    // new content goes to a hidden file beside it, is flushed, and replaces
    // the file by a rename, so a crash leaves either the old or the new file.
    // Throws ExifError(NotAJpeg) when the file does not hold a JPEG, and
    // std::system_error on I/O errors (also when the file is marked read-only).
    void ReinsertSegments(const std::string& path) const;

private:
    void ParseExifSegment();
    void PointAtExifSegment();
    friend class TImageInfo;
};

// The read that precedes re-encoding a JPEG in place: LoadFromPath on the old
// file and, when it carries a thumbnail, DropThumbnail. Returns null when the
// file gave no EXIF record: the re-encoded file then keeps only what the
// encoder wrote (no EXIF, APP13 or comment). After the new file is written,
// call ReinsertSegments on the returned container with the same path.
std::unique_ptr<TimgData> ReadMetadataForCarryOver(const std::string& path);

// The APP0 segment written when neither an EXIF nor an APP0 segment was kept:
// JFIF 1.02, 300 dots per inch, no thumbnail (18 bytes with its marker).
std::span<const std::uint8_t> DefaultJfifSegment();

// The bytes ReinsertSegments writes: the container's leading segments, then
// `encoded` from just after its SOI, minus at most one APP0, APP1, APP13 and
// COM segment in that order. Throws ExifError(NotAJpeg) when `encoded` does
// not begin with SOI or a skipped segment runs past its end.
std::vector<std::uint8_t> RewriteWithLeadingSegments(const TimgData& data, std::span<const std::uint8_t> encoded);

} // namespace telvarin::metadata
