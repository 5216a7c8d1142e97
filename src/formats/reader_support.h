#pragma once
// Byte-level helpers shared by the readers of this folder that parse their own
// formats (Targa, PCX, SGI, PSD, Netpbm, Autodesk, Photo CD, CUT, RLA, PSP):
// a bounds-checked cursor over the file's bytes, the run-length decoders, and the
// size checks done before any pixel buffer is allocated.
//
// Everything here works on bytes already in memory; no call reads past the end
// of the span it was given. Failures throw ReaderFailure carrying the reader's
// message (see the messages in reader_messages.h). Not thread-safe per object;
// separate objects may be used from separate threads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace telvarin::formats::support {

// What kind of failure a reader hit; the adapter to the reader contract maps
// each kind onto its error type.
enum class FailureKind {
    InvalidFormat,   // header does not match the format
    ReadError,       // data ends before what the header declares
    Unsupported,     // a variant of the format this program does not read
    ColorFormat,     // a colour layout the reader cannot map
    Compression,     // damaged compressed data
    Limits,          // the picture is over the size limits
};

class ReaderFailure : public std::runtime_error {
public:
    ReaderFailure(FailureKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    FailureKind kind() const { return kind_; }

private:
    FailureKind kind_;
};

// Message builders; %s is replaced by the given short name.
[[noreturn]] void failInvalid(const char* shortName);
[[noreturn]] void failReadError(const char* shortName);
[[noreturn]] void failUnsupported(const char* what, const char* shortName);
[[noreturn]] void failColorFormat(const char* shortName);
[[noreturn]] void failCompression(const char* message);
[[noreturn]] void failLimits(const std::string& message);

// Bounds-checked reader over a byte span. Every read past the end throws the
// read error of the format named at construction.
class ByteCursor {
public:
    ByteCursor(std::span<const uint8_t> bytes, const char* shortName)
        : bytes_(bytes), shortName_(shortName) {}

    size_t position() const { return pos_; }
    size_t size() const { return bytes_.size(); }
    size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    const char* shortName() const { return shortName_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // Moves to an absolute offset; an offset beyond the end is a read error.
    void seek(uint64_t offset);
    void skip(uint64_t count);

    uint8_t u8();
    uint16_t le16();
    uint32_t le32();
    uint16_t be16();
    uint32_t be32();
    int16_t beS16() { return static_cast<int16_t>(be16()); }
    int32_t leS32() { return static_cast<int32_t>(le32()); }
    double leDouble();

    // The next `count` bytes, which must all be present.
    std::span<const uint8_t> take(uint64_t count);
    // Like take, but returns what is there (possibly fewer bytes).
    std::span<const uint8_t> takeUpTo(uint64_t count);

private:
    void need(uint64_t count);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    const char* shortName_;
};

// Checks a picture's dimensions against the shared limits and returns
// width * height * channels as a byte count that is safe to allocate.
// Throws ReaderFailure(Limits) otherwise. Dimensions of 0 are invalid for the
// format and throw the format's invalid-format message.
size_t checkedImageBytes(uint64_t width, uint64_t height, uint64_t channels,
                         const char* shortName);

// Checks an intermediate buffer (compressed planes, scan lines...) against the
// single-allocation limit; returns the size as size_t.
size_t checkedBufferBytes(uint64_t a, uint64_t b, uint64_t c = 1);

// PackBits (Apple, also used by PSD and TIFF): a signed count byte n;
// 0..127 copies the next n+1 bytes, -1..-127 repeats the next byte -n+1 times,
// -128 is a no-op. Fills `out` exactly; throws the read error when the input
// ends first. Surplus output of the last run is dropped.
void unpackBits(ByteCursor& in, std::span<uint8_t> out);

// A decoded picture handed from a reader core to the adapter: 8-bit RGBA,
// top-down, rows without padding.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> pixels;   // width * height * 4

    uint8_t* row(uint32_t y) { return pixels.data() + size_t(y) * width * 4; }
    const uint8_t* row(uint32_t y) const { return pixels.data() + size_t(y) * width * 4; }
};

// Colour layout of the stored samples, as read from a header.
enum class Scheme { Unknown, Indexed, Grey, GreyAlpha, Rgb, Rgba, Cmyk, Cmyka, Lab, YCbCr };
// Compression of the stored samples.
enum class Packing { None, RunLength, PackBits, Lz77, Other };

// Header facts of a picture, before its pixels are decoded.
struct HeaderFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerPixel = 0;
    uint32_t bitsPerPixel = 0;
    Scheme scheme = Scheme::Unknown;
    Packing packing = Packing::None;
    double xResolution = 0;   // dots per inch, 0 when the file gives none
    double yResolution = 0;
};

// Stage of a decode, reported with a percentage.
enum class Stage { Preparing, LoadingData, Upsampling, Transferring };

// Where a core reports progress (percent 0..100 of the stage).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void progress(Stage stage, int percent) = 0;
};

inline void report(ProgressSink* sink, Stage stage, int percent)
{
    if (sink) sink->progress(stage, percent);
}

// Reports "Transferring" as rows are done, once per whole percent.
class RowReporter {
public:
    RowReporter(ProgressSink* sink, uint32_t totalRows) : sink_(sink), total_(totalRows) {}
    void rowsDone(uint32_t done)
    {
        if (!sink_ || total_ == 0) return;
        int percent = static_cast<int>(uint64_t(done) * 100 / total_);
        if (percent != last_) {
            last_ = percent;
            sink_->progress(Stage::Transferring, percent);
        }
    }

private:
    ProgressSink* sink_;
    uint32_t total_;
    int last_ = -1;
};

// Allocates the picture after the size checks.
void allocate(RgbaImage& image, uint32_t width, uint32_t height, const char* shortName);

// Scales a sample of `bits` bits (1..16) to 8 bits, rounding to nearest.
inline uint8_t scaleTo8(uint32_t value, uint32_t maxValue)
{
    if (maxValue == 0) return 0;
    if (value > maxValue) value = maxValue;
    return static_cast<uint8_t>((uint64_t(value) * 255 + maxValue / 2) / maxValue);
}

}  // namespace telvarin::formats::support
