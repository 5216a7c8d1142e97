#pragma once
// Builds EXIF blocks and small JPEGs around them for the tests: directories of
// entries in either byte order, values laid out after each directory, pointer
// entries resolved to the offsets of other directories.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace telvarin::metadata::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns once the file system's clock has passed the change time of
// `path`, so that the next write of that file changes its stat: a write
// within the same tick of the kernel's coarse clock would leave it as it was,
// which no stat-keyed cache can see.
inline void WaitPastChangeTime(const std::string& path)
{
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return;
    const std::string scratch = path + ".tick";
    for (struct stat now = before; now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                                   now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;) {
        WriteFile(scratch, Bytes{1});
        if (::stat(scratch.c_str(), &now) != 0) break;
    }
    ::unlink(scratch.c_str());
}

inline std::string FixturePath(const std::string& name) { return std::string(TELVARIN_TEST_DATA) + "/metadata/" + name; }

// One directory entry: either a value (type, count, bytes already in the
// block's byte order) or a pointer to another directory of the builder.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes value;
    int pointsTo = -1;        // directory index for pointer entries (LONG, count 1)
    std::uint32_t rawField = 0; // used when value is empty and pointsTo < 0: the 4-byte field as is
    bool useRawField = false;
};

class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : be_(bigEndian) { dirs_.emplace_back(); }

    bool bigEndian() const { return be_; }

    // Adds a directory and returns its index (0 is IFD0, created already).
    int AddDirectory()
    {
        dirs_.emplace_back();
        return static_cast<int>(dirs_.size()) - 1;
    }
    // Directory `from`'s next-directory field points at directory `to`.
    void SetNext(int from, int to) { dirs_[static_cast<std::size_t>(from)].next = to; }
    // Makes the next-directory field of `from` hold a raw TIFF offset.
    void SetNextRaw(int from, std::uint32_t offset) { dirs_[static_cast<std::size_t>(from)].nextRaw = offset; }
    // Appends bytes after the last directory (e.g. a thumbnail picture).
    void SetTrailer(Bytes bytes) { trailer_ = std::move(bytes); }

    void Add(int dir, Entry e) { dirs_[static_cast<std::size_t>(dir)].entries.push_back(std::move(e)); }

    // Value helpers, in this builder's byte order.
    Entry Short(std::uint16_t tag, std::initializer_list<std::uint16_t> v, std::uint16_t type = 3) const
    {
        Entry e{tag, type, static_cast<std::uint32_t>(v.size()), {}};
        for (auto x : v) Put16(e.value, x);
        return e;
    }
    Entry Long(std::uint16_t tag, std::initializer_list<std::uint32_t> v, std::uint16_t type = 4) const
    {
        Entry e{tag, type, static_cast<std::uint32_t>(v.size()), {}};
        for (auto x : v) Put32(e.value, x);
        return e;
    }
    Entry Rational(std::uint16_t tag, std::initializer_list<std::pair<std::int64_t, std::int64_t>> v,
                   std::uint16_t type = 5) const
    {
        Entry e{tag, type, static_cast<std::uint32_t>(v.size()), {}};
        for (auto [n, d] : v) {
            Put32(e.value, static_cast<std::uint32_t>(n));
            Put32(e.value, static_cast<std::uint32_t>(d));
        }
        return e;
    }
    static Entry Ascii(std::uint16_t tag, const std::string& s)
    {
        Entry e{tag, 2, static_cast<std::uint32_t>(s.size() + 1), Bytes(s.begin(), s.end())};
        e.value.push_back(0);
        return e;
    }
    static Entry Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes bytes)
    {
        return Entry{tag, type, count, std::move(bytes)};
    }
    static Entry Pointer(std::uint16_t tag, int dir)
    {
        Entry e{tag, 4, 1, {}};
        e.pointsTo = dir;
        return e;
    }
    // An entry whose 4-byte value field holds `field` verbatim (offsets that
    // point nowhere, counts that lie).
    static Entry Field(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field)
    {
        Entry e{tag, type, count, {}};
        e.rawField = field;
        e.useRawField = true;
        return e;
    }

    // The TIFF block: header, then each directory followed by its values.
    // ifd0Field overrides the IFD0 offset written in the header.
    Bytes Build(std::int64_t ifd0Field = -1) const
    {
        std::vector<std::uint32_t> at(dirs_.size());
        std::uint32_t pos = 8;
        for (std::size_t i = 0; i < dirs_.size(); ++i) {
            at[i] = pos;
            pos += 2 + 12 * static_cast<std::uint32_t>(dirs_[i].entries.size()) + 4;
            for (const auto& e : dirs_[i].entries)
                if (e.value.size() > 4) pos += static_cast<std::uint32_t>((e.value.size() + 1) & ~std::size_t{1});
        }
        const std::uint32_t trailerAt = pos;
        Bytes out;
        out.push_back(be_ ? 'M' : 'I');
        out.push_back(be_ ? 'M' : 'I');
        Put16(out, 42);
        Put32(out, ifd0Field >= 0 ? static_cast<std::uint32_t>(ifd0Field) : at[0]);
        for (std::size_t i = 0; i < dirs_.size(); ++i) {
            const Dir& d = dirs_[i];
            Put16(out, static_cast<std::uint16_t>(d.entries.size()));
            std::uint32_t valuePos = at[i] + 2 + 12 * static_cast<std::uint32_t>(d.entries.size()) + 4;
            Bytes values;
            for (const auto& e : d.entries) {
                Put16(out, e.tag);
                Put16(out, e.type);
                Put32(out, e.count);
                if (e.pointsTo >= 0) {
                    Put32(out, at[static_cast<std::size_t>(e.pointsTo)]);
                } else if (e.useRawField) {
                    Put32(out, e.rawField);
                } else if (e.value.size() <= 4) {
                    Bytes field = e.value;
                    field.resize(4, 0);
                    out.insert(out.end(), field.begin(), field.end());
                } else {
                    Put32(out, valuePos);
                    values.insert(values.end(), e.value.begin(), e.value.end());
                    if (e.value.size() % 2) values.push_back(0);
                    valuePos += static_cast<std::uint32_t>((e.value.size() + 1) & ~std::size_t{1});
                }
            }
            if (d.nextRaw) Put32(out, *d.nextRaw);
            else Put32(out, d.next >= 0 ? (d.next == kTrailer ? trailerAt : at[static_cast<std::size_t>(d.next)]) : 0);
            out.insert(out.end(), values.begin(), values.end());
        }
        out.insert(out.end(), trailer_.begin(), trailer_.end());
        return out;
    }

    static constexpr int kTrailer = 1 << 20; // SetNext target: the trailer bytes

    void Put16(Bytes& b, std::uint16_t v) const
    {
        if (be_) {
            b.push_back(static_cast<std::uint8_t>(v >> 8));
            b.push_back(static_cast<std::uint8_t>(v));
        } else {
            b.push_back(static_cast<std::uint8_t>(v));
            b.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
    void Put32(Bytes& b, std::uint32_t v) const
    {
        if (be_) {
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
        } else {
            for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
        }
    }

private:
    struct Dir {
        std::vector<Entry> entries;
        int next = -1;
        std::optional<std::uint32_t> nextRaw;
    };
    bool be_;
    std::vector<Dir> dirs_;
    Bytes trailer_;
};

// A whole segment with its marker: FF, marker, length (counting itself), payload.
inline Bytes Segment(std::uint8_t marker, const Bytes& payload)
{
    Bytes s{0xFF, marker};
    const std::size_t len = payload.size() + 2;
    s.push_back(static_cast<std::uint8_t>(len >> 8));
    s.push_back(static_cast<std::uint8_t>(len));
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

inline Bytes ExifApp1(const Bytes& tiff)
{
    Bytes payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return Segment(0xE1, payload);
}

inline Bytes TextPayload(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The picture data of the committed encoder output (everything after its SOI
// and its JFIF APP0): tables, frame header and scan of a real 16x16 JPEG.
inline Bytes PictureBody()
{
    const Bytes jpeg = ReadFile(FixturePath("jfif-encoder-output-16x16.jpg"));
    const std::size_t app0End = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    return Bytes(jpeg.begin() + static_cast<std::ptrdiff_t>(app0End), jpeg.end());
}

// SOI, the given segments in order, then the picture body.
inline Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    Bytes out{0xFF, 0xD8};
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    const Bytes body = PictureBody();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace telvarin::metadata::testing
