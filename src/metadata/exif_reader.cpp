#include "metadata/exif_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "text/cp1252.h"
#include "text/rounding.h"
#include "text/trim.h"

namespace telvarin::metadata {

namespace {

constexpr std::uint16_t kTagImageWidth = 0x0100;
constexpr std::uint16_t kTagImageLength = 0x0101;
constexpr std::uint16_t kTagMake = 0x010F;
constexpr std::uint16_t kTagModel = 0x0110;
constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagSubIfds = 0x014A;
constexpr std::uint16_t kTagExifOffset = 0x8769;
constexpr std::uint16_t kTagGpsInfo = 0x8825;
constexpr std::uint16_t kTagExifVersion = 0x9000;
constexpr std::uint16_t kTagMakerNote = 0x927C;
constexpr std::uint16_t kTagUserComment = 0x9286;
constexpr std::uint16_t kTagExifImageWidth = 0xA002;
constexpr std::uint16_t kTagExifImageLength = 0xA003;
constexpr std::uint16_t kTagInteropOffset = 0xA005;

// TIFF value types of the values MarkUpright writes.
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

constexpr std::string_view kLineBreak = "\r\n";

// Reads an open regular file through a small buffer: the walk asks for one
// byte at a time between segments and for whole payloads otherwise.
class FileJpegInput final : public JpegInput {
public:
    explicit FileJpegInput(int fd) : fd_(fd) {}
    ~FileJpegInput() override { ::close(fd_); }
    FileJpegInput(const FileJpegInput&) = delete;
    FileJpegInput& operator=(const FileJpegInput&) = delete;

    std::size_t Read(std::uint8_t* dst, std::size_t n) override
    {
        std::size_t done = 0;
        while (done < n) {
            if (pos_ < len_) {
                const std::size_t take = std::min(n - done, len_ - pos_);
                std::memcpy(dst + done, buf_ + pos_, take);
                pos_ += take;
                done += take;
                continue;
            }
            // Payloads go straight to the caller; only the small reads between
            // segments refill the buffer, so little beyond the metadata is copied.
            const bool direct = n - done >= kDirectRead;
            const ssize_t got = direct ? ::read(fd_, dst + done, n - done) : ::read(fd_, buf_, sizeof buf_);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), "read");
            }
            if (got == 0) break;
            if (direct) {
                done += static_cast<std::size_t>(got);
            } else {
                pos_ = 0;
                len_ = static_cast<std::size_t>(got);
            }
        }
        return done;
    }

private:
    int fd_;
    static constexpr std::size_t kDirectRead = 256;
    std::uint8_t buf_[1024];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Most EXIF text is plain ASCII, which is already UTF-8.
std::string Utf8(std::string_view cp1252)
{
    for (char c : cp1252)
        if (static_cast<unsigned char>(c) >= 0x80) return text::fromCp1252(cp1252);
    return std::string(cp1252);
}

std::string Utf8(std::string&& cp1252)
{
    for (char c : cp1252)
        if (static_cast<unsigned char>(c) >= 0x80) return text::fromCp1252(cp1252);
    return std::move(cp1252);
}

bool EqualsIgnoringAzCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int ClampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

std::size_t MemoryJpegInput::Read(std::uint8_t* dst, std::size_t n)
{
    const std::size_t take = std::min(n, bytes_.size() - pos_);
    if (take > 0) std::memcpy(dst, bytes_.data() + pos_, take);
    pos_ += take;
    return take;
}

std::size_t StreamJpegInput::Read(std::uint8_t* dst, std::size_t n)
{
    in_.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
    if (in_.bad()) throw std::system_error(std::make_error_code(std::errc::io_error), "read");
    return static_cast<std::size_t>(in_.gcount());
}

// --- tEndInd ---------------------------------------------------------------

std::uint32_t tEndInd::Read16(std::size_t offset) const
{
    if (offset > Bytes.size() || Bytes.size() - offset < 2) throw ExifError(ExifErrorKind::IllegalConstruction);
    const std::uint8_t* b = Bytes.data() + offset;
    return BigEndian ? (std::uint32_t{b[0]} << 8 | b[1]) : (std::uint32_t{b[1]} << 8 | b[0]);
}

std::uint32_t tEndInd::Read32(std::size_t offset) const
{
    if (offset > Bytes.size() || Bytes.size() - offset < 4) throw ExifError(ExifErrorKind::IllegalConstruction);
    const std::uint8_t* b = Bytes.data() + offset;
    return BigEndian ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                     : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0]);
}

std::int32_t tEndInd::BytesToInt(std::span<const std::uint8_t> bytes) const
{
    return metadata::BytesToInt(bytes, BigEndian);
}

// --- TImageInfo ------------------------------------------------------------

TImageInfo::TImageInfo(TimgData& owner) : Owner(&owner)
{
    MainTagTable(); // completes the tables' descriptions once per process
}

void TImageInfo::ParseDirectory(std::size_t offset, TagGroup group, std::int64_t exifLength)
{
    ParseDirectoryAt(offset, group, exifLength, 0);
}

void TImageInfo::ParseSubDirectory(std::size_t valueAt, TagGroup group, std::int64_t exifLength, int depth)
{
    // A failure inside a sub-directory ends that directory only; the one that
    // points at it goes on with its next entry.
    try {
        const std::size_t at = 8 + static_cast<std::size_t>(Read32(valueAt));
        if (depth + 1 > kMaxDirectoryDepth) return;
        ParseDirectoryAt(at, group, exifLength, depth + 1);
    } catch (const ExifError&) {
    }
}

void TImageInfo::ParseDirectoryAt(std::size_t offset, TagGroup group, std::int64_t exifLength, int depth)
{
    // Each directory once per record: a pointer back up the chain (or into a
    // directory seen before) would otherwise loop or multiply the work.
    if (std::find(visited_.begin(), visited_.end(), offset) != visited_.end()) return;
    if (visited_.empty()) visited_.reserve(8);
    visited_.push_back(offset);

    const std::size_t size = Bytes.size();
    if (offset > size || size - offset < 2) {
        Owner->ResultText = ExifErrorText(ExifErrorKind::IllegallySizedDirectory);
        return;
    }
    const std::size_t n = Read16(offset);
    const std::size_t tableEnd = offset + 2 + 12 * n;
    if (tableEnd > size) {
        Owner->ResultText = ExifErrorText(ExifErrorKind::IllegallySizedDirectory);
        return;
    }
    UsedDataEnd = std::max(UsedDataEnd, std::min(tableEnd + 4, size));
    // Room for a typical camera block at once, instead of several regrowths.
    if (Tags.capacity() == 0) Tags.reserve(32);
    if (Listing.capacity() < 1536) Listing.reserve(1536);

    if (group == TagGroup::Main && ThumbDirOffset == 0 && tableEnd + 4 <= size) {
        ThumbDirOffset = Read32(tableEnd);
        ThumbSpan = exifLength + 3 - ThumbDirOffset;
        ThumbDirFieldAt = ThumbDirOffset != 0 ? tableEnd : 0;
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (entriesLeft_ <= 0) return;
        --entriesLeft_;
        const std::size_t e = offset + 2 + 12 * i;
        const auto tag = static_cast<std::uint16_t>(Read16(e));
        const unsigned type = Read16(e + 2);
        const std::uint64_t count = Read32(e + 4);
        const std::uint64_t byteCount = count * ComponentSize(type); // at most 2^32 * 8: no overflow
        if (byteCount == 0) continue;

        const std::size_t p = byteCount <= 4 ? e + 8 : 8 + static_cast<std::size_t>(Read32(e + 8));
        std::span<const std::uint8_t> raw;
        if (p < size) raw = Bytes.subspan(p, static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, size - p)));
        if (raw.size() > valueBytesLeft_) {
            entriesLeft_ = 0;
            return;
        }
        valueBytesLeft_ -= raw.size();
        if (byteCount > 4) UsedDataEnd = std::max(UsedDataEnd, p + raw.size());

        const TTagEntry& def = FindTagRow(tag, group);
        std::string display; // Windows-1252 until it is stored
        if (type == 2) {
            display.assign(AsText(raw.first(raw.empty() ? 0 : raw.size() - 1)));
        } else if (type == 7) {
            const auto zero = std::find(raw.begin(), raw.end(), std::uint8_t{0});
            display = '"';
            display.append(AsText(raw.first(static_cast<std::size_t>(zero - raw.begin()))));
            display += '"';
        } else {
            display = FormatValue(raw, type, def.DecodeList, def.Template, BigEndian);
        }
        if (def.Tag != 0 && def.Formatter != nullptr) display = def.Formatter(display);
        else display = MakePrintable(std::move(display));

        if (group == TagGroup::Main && tag == kTagUserComment) {
            // After the 8-byte character code. Writers differ at the end: some
            // end the text with a zero, some (exiftool) do not. The trim below
            // drops a final zero or blank and never a real last character.
            std::string_view comment = AsText(raw.size() > 8 ? raw.subspan(8) : raw.first(0));
            comment = text::trimBlanksAndControls(comment);
            CommentText = Utf8(comment);
            // The comment is shown whole, but its control characters become "."
            // as in every other value, so that each tag stays one listing line.
            display.assign(comment);
            for (char& c : display)
                if (static_cast<unsigned char>(c) < 32) c = '.';
        }

        // Make and Model keep their first characters as stored, before the conversion.
        if (group == TagGroup::Main && tag == kTagMake) Maker = Utf8(std::string_view(display).substr(0, 32));
        if (group == TagGroup::Main && tag == kTagModel) ModelName = Utf8(std::string_view(display).substr(0, 40));
        std::string shown = Utf8(std::move(display));
        Listing += kLineBreak;
        Listing += def.Description;
        Listing += " = ";
        Listing += shown;

        if (group == TagGroup::Main) {
            switch (tag) {
            case kTagImageWidth:
            case kTagExifImageWidth:
                PixelWidth = ClampToInt(text::roundHalfEvenToInt(NumericValue(raw, type, BigEndian)));
                break;
            case kTagImageLength:
            case kTagExifImageLength:
                PixelHeight = ClampToInt(text::roundHalfEvenToInt(NumericValue(raw, type, BigEndian)));
                break;
            case kTagExifVersion: VersionText = Utf8(AsText(raw.first(std::min<std::size_t>(raw.size(), 6)))); break;
            case kTagSubIfds:
            case kTagExifOffset:
            case kTagInteropOffset: ParseSubDirectory(p, TagGroup::Main, exifLength, depth); break;
            case kTagGpsInfo: ParseSubDirectory(p, TagGroup::Gps, exifLength, depth); break;
            case kTagMakerNote:
                MakerNoteBytes.assign(raw.begin(), raw.end());
                MakerNoteAt = static_cast<std::int32_t>(p);
                break;
            default: break;
            }
        }

        if (def.Tag != 0) {
            TTagEntry& entry = Tags.emplace_back(def);
            entry.Text = std::move(shown);
            entry.RawBytes.assign(raw.begin(), raw.end());
            entry.ByteCount = static_cast<std::int32_t>(raw.size());
            entry.RawAt = static_cast<std::int32_t>(p);
            entry.ValueType = static_cast<std::uint16_t>(type);
        }
    }
}

void TImageInfo::MarkUpright(std::uint32_t width, std::uint32_t height)
{
    tSection* seg = Owner->ExifSeg;
    if (seg == nullptr) return;
    std::vector<std::uint8_t>& b = seg->SegmentBytes;
    auto put = [&](const TTagEntry& t, std::uint32_t value) {
        const std::size_t at = static_cast<std::size_t>(t.RawAt);
        if (t.ValueType == kTypeShort && value <= 0xFFFF && t.ByteCount >= 2 && at + 2 <= b.size()) {
            b[at + (BigEndian ? 0 : 1)] = static_cast<std::uint8_t>(value >> 8);
            b[at + (BigEndian ? 1 : 0)] = static_cast<std::uint8_t>(value);
        } else if (t.ValueType == kTypeLong && t.ByteCount >= 4 && at + 4 <= b.size()) {
            for (int i = 0; i < 4; ++i)
                b[at + static_cast<std::size_t>(BigEndian ? 3 - i : i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    for (const TTagEntry& t : Tags) {
        switch (t.Tag) {
        case kTagOrientation: put(t, 1); break;
        case kTagImageWidth:
        case kTagExifImageWidth: put(t, width); break;
        case kTagImageLength:
        case kTagExifImageLength: put(t, height); break;
        default: break;
        }
    }
}

int TImageInfo::FindTag(std::string_view name) const
{
    for (std::size_t i = 0; i < Tags.size(); ++i)
        if (EqualsIgnoringAzCase(Tags[i].Name, name)) return static_cast<int>(i);
    return -1;
}

double TImageInfo::TagNumber(std::string_view name) const
{
    const int i = FindTag(name);
    if (i < 0) return 0;
    return NumericValue(Tags[static_cast<std::size_t>(i)].RawBytes, Tags[static_cast<std::size_t>(i)].ValueType,
                        BigEndian);
}

std::int64_t TImageInfo::TagInteger(std::string_view name) const
{
    return text::roundHalfEvenToInt(TagNumber(name));
}

void TImageInfo::AddTag(const TTagEntry& entry)
{
    if (entry.Tag != 0) Tags.push_back(entry);
}

void TImageInfo::Estimate35mmFocalLength()
{
    if (FindTag("FocalLengthin35mmFilm") >= 0) return;
    std::int64_t unit = TagInteger("FocalPlaneResolutionUnit");
    if (unit <= 0) unit = TagInteger("ResolutionUnit");
    const double mmPerUnit = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double focal = TagNumber("FocalLength");
    if (mmPerUnit == 0 || focal == 0) return;

    const std::int64_t xr = TagInteger("FocalPlaneXResolution");
    const double w = xr > 0 ? mmPerUnit * PixelWidth / static_cast<double>(xr) : 0.0;
    const std::int64_t yr = TagInteger("FocalPlaneYResolution");
    const double h = yr > 0 ? mmPerUnit * PixelHeight / static_cast<double>(yr) : 0.0;
    if (!(w * h > 0)) return;
    // The diagonal of a 36 x 24 mm frame over the sensor's diagonal.
    const double factor = 43.26661531 / std::sqrt(w * w + h * h);

    static const int row = FindTableRowByName("FocalLengthIn35mmFilm");
    TTagEntry entry = MainTagTable()[static_cast<std::size_t>(row)];
    entry.Text = FormatReal("%5.2f", focal * factor);
    entry.Template = "%s mm";
    entry.ValueType = 10;
    AddTag(entry);
    Listing += kLineBreak;
    Listing += entry.Description;
    Listing += " = ";
    Listing += entry.Text;
}

// --- TimgData --------------------------------------------------------------

TimgData::TimgData() { Reset(); }

TimgData::~TimgData() = default;

void TimgData::Reset()
{
    SegmentCount = 0;
    ExifSeg = IptcSeg = CommentSeg = App0Seg = nullptr;
    SourcePath.clear();
    SourceTime = {};
    SourceSize = 0;
    ResultText.clear();
    Exif.reset();
    BigEndian = false;
    Bytes = {};
}

bool TimgData::HasMetadata() const { return ExifSeg != nullptr || CommentSeg != nullptr || IptcSeg != nullptr; }

bool TimgData::ThumbnailPresent() const
{
    return ExifSeg != nullptr && Exif != nullptr && Exif->ThumbDirOffset > 21 && Exif->ThumbSpan > 256;
}

void TimgData::PointAtExifSegment()
{
    Bytes = ExifSeg != nullptr ? std::span<const std::uint8_t>(ExifSeg->SegmentBytes) : std::span<const std::uint8_t>();
    if (Exif) {
        Exif->Bytes = Bytes;
        Exif->BigEndian = BigEndian;
    }
}

namespace {

// Records the file's path, time and size, sets "Not an EXIF file", and tells
// whether the extension is one of the JPEG ones that are read.
bool RecordSource(TimgData& data, const std::string& path, const struct stat& st)
{
    data.SourcePath = path;
    data.SourceTime = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    data.SourceSize = static_cast<std::uint64_t>(st.st_size);
    data.ResultText = ExifErrorText(ExifErrorKind::NotExif);
    // The extension of the last path component, compared ignoring a-z case.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot);
    return EqualsIgnoringAzCase(ext, ".jpg") || EqualsIgnoringAzCase(ext, ".jpeg") || EqualsIgnoringAzCase(ext, ".jpe");
}

} // namespace

bool TimgData::LoadFromPath(const std::string& path)
{
    Reset();
    // Opened first and examined through the open file, which saves a second
    // look-up of the path per picture. Non-blocking, so that a pipe or device
    // named like a picture never stalls the caller; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd < 0) {
        if (::stat(path.c_str(), &st) != 0) return false;
        if (RecordSource(*this, path, st)) ResultText = ExifErrorText(ExifErrorKind::IllegalConstruction);
        return false;
    }
    FileJpegInput input(fd);
    if (::fstat(fd, &st) != 0 || !RecordSource(*this, path, st)) return false;
    try {
        if (!S_ISREG(st.st_mode))
            throw std::system_error(std::make_error_code(std::errc::invalid_argument), "not a regular file");
        if (!ScanJpegSegments(input)) return false;
    } catch (const std::exception&) {
        ResultText = ExifErrorText(ExifErrorKind::IllegalConstruction);
        return false;
    }
    ResultText = "<none>";
    return true;
}

bool TimgData::ScanJpegSegments(std::span<const std::uint8_t> bytes)
{
    MemoryJpegInput in(bytes);
    return ScanJpegSegments(in);
}

bool TimgData::ScanExifBlock(std::span<const std::uint8_t> tiff)
{
    Reset();
    if (tiff.empty()) return false;
    static constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    tSection& seg = SegmentTable[0];
    seg.Marker = 0xE1;
    seg.SegmentBytes.resize(2 + sizeof kExifHeader + tiff.size());
    // The length field holds what 16 bits can; the directories are bounded by
    // Length, which holds the whole block.
    const std::size_t length = seg.SegmentBytes.size();
    seg.SegmentBytes[0] = static_cast<std::uint8_t>(std::min<std::size_t>(length, 0xFFFF) >> 8);
    seg.SegmentBytes[1] = static_cast<std::uint8_t>(std::min<std::size_t>(length, 0xFFFF));
    std::copy(std::begin(kExifHeader), std::end(kExifHeader), seg.SegmentBytes.begin() + 2);
    std::copy(tiff.begin(), tiff.end(), seg.SegmentBytes.begin() + 2 + sizeof kExifHeader);
    seg.Length = static_cast<int>(std::min<std::size_t>(length, std::size_t(std::numeric_limits<int>::max())));
    SegmentCount = 1;
    ExifSeg = &seg;
    Exif = std::make_unique<TImageInfo>(*this);
    PointAtExifSegment();
    ParseExifSegment();
    return HasMetadata();
}

bool TimgData::ScanJpegSegments(JpegInput& in)
{
    std::uint8_t two[2];
    if (in.Read(two, 2) != 2 || two[0] != 0xFF || two[1] != 0xD8) return false;

    SegmentCount = 0;
    while (SegmentCount < kMaxSegments) {
        // Fill bytes before a marker are skipped; the end of the data, or a
        // length below 2, ends the walk as the start of scan data would.
        std::uint8_t marker = 0xFF;
        while (marker == 0xFF)
            if (in.Read(&marker, 1) != 1) return HasMetadata();
        if (in.Read(two, 2) != 2) return HasMetadata();
        const std::size_t length = std::size_t{two[0]} << 8 | two[1];
        if (length < 2) return HasMetadata();

        tSection& seg = SegmentTable[static_cast<std::size_t>(SegmentCount)];
        seg.Marker = marker;
        seg.Length = static_cast<int>(length);
        seg.SegmentBytes.resize(length);
        seg.SegmentBytes[0] = two[0];
        seg.SegmentBytes[1] = two[1];
        if (in.Read(seg.SegmentBytes.data() + 2, length - 2) != length - 2) return HasMetadata();
        ++SegmentCount;

        if (SegmentCount == 5 && !HasMetadata()) break;

        switch (marker) {
        case 0xD9: // EOI
        case 0xDA: // SOS: the compressed data begins, no metadata follows
            return HasMetadata();
        case 0xE0: App0Seg = &seg; break;
        case 0xE1:
            if (SegmentCount <= 5 && ExifSeg == nullptr) {
                ExifSeg = &seg;
                Exif = std::make_unique<TImageInfo>(*this);
                PointAtExifSegment();
                ParseExifSegment();
            } else {
                --SegmentCount; // a later APP1 (XMP and the like) is not kept
            }
            break;
        case 0xED:
            if (IptcSeg == nullptr) IptcSeg = &seg;
            break;
        case 0xFE: CommentSeg = &seg; break;
        default: break;
        }
    }
    return HasMetadata();
}

void TimgData::ParseExifSegment()
{
    if (!Exif) Exif = std::make_unique<TImageInfo>(*this);
    static constexpr std::uint8_t kExifHeader[5] = {'E', 'x', 'i', 'f', 0};
    if (Bytes.size() < 7 || !std::equal(std::begin(kExifHeader), std::end(kExifHeader), Bytes.begin() + 2)) {
        ResultText = ExifErrorText(ExifErrorKind::IncorrectHeader);
        return;
    }
    if (Bytes.size() >= 10 && Bytes[8] == 'I' && Bytes[9] == 'I') {
        BigEndian = false;
    } else if (Bytes.size() >= 10 && Bytes[8] == 'M' && Bytes[9] == 'M') {
        BigEndian = true;
    } else {
        ResultText = ExifErrorText(ExifErrorKind::InvalidAlignment);
        return;
    }
    Exif->Listing.clear();
    PointAtExifSegment();

    std::size_t ifd0 = Read32(12);
    if (ifd0 == 0) ifd0 = 8; // writers that leave the offset 0 mean "right after the header"
    Exif->ParseDirectory(8 + ifd0, TagGroup::Main, static_cast<std::int64_t>(ExifSeg->Length) - 6);
    if (!ResultText.empty()) Exif->Estimate35mmFocalLength();
}

} // namespace telvarin::metadata
