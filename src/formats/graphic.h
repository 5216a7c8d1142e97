#pragma once
// The contract every picture reader meets (TGraphicExGraphic), the header facts it
// reads (TImageProperties) and its progress notifications. A reader object is used
// by one thread at a time; readers of different pictures may run on different
// threads at once (they share no state).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bitmap.h"
#include "formats/color_manager.h"
#include "formats/limits.h"
#include "formats/picture_metadata.h"
#include "formats/stream.h"

namespace telvarin::formats {

enum class CompressionType {
    Unknown,
    None,
    RLE,          // run-length encoding of the format (TGA, PCX, SGI, BMP RLE8/RLE4, CUT...)
    PackedBits,   // Macintosh PackBits
    LZW,          // TIFF LZW
    GIFLZW,       // GIF LZW
    CCITTRLE,     // CCITT modified Huffman (TIFF 2)
    CCITTFax3,    // CCITT T.4 (TIFF 3)
    CCITTFax4,    // CCITT T.6 (TIFF 4)
    CCITTRLEW,    // CCITT run-length with word alignment (TIFF 32771)
    OldJPEG,      // TIFF 6.0 JPEG (TIFF 6)
    JPEG,         // baseline/progressive DCT (JPEG files, TIFF 7)
    LZ77,         // Deflate (PNG, TIFF 8 and 32946, PSP)
    ThunderScan,  // TIFF 32809
    PCDHuffman,   // Photo-CD
    Other,        // a code the format defines but no reader here decodes
};

// Option flags of TImageProperties::options.
enum ImageOption : uint32_t {
    ioTiled = 1u << 0,      // stored in tiles rather than rows or strips
    ioBigEndian = 1u << 1,  // multi-byte samples are big-endian
    ioMinIsWhite = 1u << 2, // grey 0 is white
    ioReversed = 1u << 3,   // bits of a byte are stored least significant first (TIFF fill order 2)
    ioUseGamma = 1u << 4,   // fileGamma is to be applied
    ioInterlaced = 1u << 5, // rows or passes are interlaced
    ioHasAlpha = 1u << 6,   // an alpha channel or transparent colour is present
    ioBottomUp = 1u << 7,   // rows are stored bottom row first
};

struct TImageProperties {
    uint32_t width = 0;  // pixels
    uint32_t height = 0; // pixels
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerPixel = 0;
    uint32_t bitsPerPixel = 0;
    ColorScheme colorScheme = ColorScheme::Unknown;
    CompressionType compression = CompressionType::Unknown;
    uint32_t compressionCode = 0; // the format's own code (TIFF tag 259 value, ...), 0 if none
    double xResolution = 0;       // pixels per inch, 0 when the file gives none
    double yResolution = 0;       // pixels per inch, 0 when the file gives none
    double fileGamma = 1.0;       // gamma the file declares; 1.0 when none
    uint32_t options = 0;         // ImageOption flags
    uint32_t imageCount = 1;      // pictures in the file (only the first is read)
    std::string comment;          // text comment of the file, when it has one
    // Format-specific.
    uint8_t ycbcrSubsampling[2] = {0, 0}; // horizontal, vertical (TIFF, JPEG)
    float ycbcrCoefficients[3] = {0, 0, 0}; // luma red, green, blue (TIFF)
    uint32_t photometric = 0;     // TIFF photometric interpretation
    uint32_t planarConfig = 0;    // TIFF planar configuration
    uint32_t tileWidth = 0, tileLength = 0, rowsPerStrip = 0; // TIFF
    uint32_t filterMode = 0;      // PNG filter method
};

// A width x height in pixels.
struct PictureSize {
    uint32_t width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ProgressStage { Starting, Running, Ending };

// The four stage texts shown while a picture decodes.
namespace stage {
inline constexpr std::string_view kPreparing = "Preparing...";
inline constexpr std::string_view kLoadingData = "Loading data...";
inline constexpr std::string_view kUpsampling = "Upsampling...";
inline constexpr std::string_view kTransfering = "Transfering...";
} // namespace stage

struct ProgressEvent {
    ProgressStage stage = ProgressStage::Starting;
    int percent = 0;           // 0..100
    bool redraw = false;       // rect holds new pixels worth drawing now
    Rect rect;                 // rows decoded so far (whole picture at Starting)
    std::string_view text;     // one of the stage texts; empty at Ending
};

// Called on the decoding thread, synchronously, during DecodeStream.
using ProgressHandler = std::function<void(const ProgressEvent&)>;

// What a reader learnt by reading a picture's compressed data once, that lets
// its later decodes of a part (SetRegion) start near the part instead of at the
// top of the data (JPEG: where each row's codes begin). Made by
// TGraphicExGraphic::BuildSeekIndex; read-only afterwards, so one index may
// serve decodes on several threads at once.
class SeekIndex {
public:
    virtual ~SeekIndex() = default;
    // The memory it holds, bytes.
    virtual uint64_t Bytes() const = 0;
};

class TGraphicExGraphic;
using ReaderFactory = std::unique_ptr<TGraphicExGraphic> (*)();

// A reader class: its name, how to create one, and whether it stands for the
// toolkit's own picture classes (bitmap, icon, metafile, JPEG), which stay
// registered when the program's readers are unregistered at shutdown. Each reader
// header defines one as an inline constexpr, so that its address identifies it
// in the registry.
struct ReaderClass {
    std::string_view name;
    ReaderFactory create = nullptr;
    bool platform = false;
};

// Base of every reader. A reader decodes one picture into its bitmap.
class TGraphicExGraphic {
public:
    virtual ~TGraphicExGraphic();

    // Short name used in messages ("PNG", "TIF/TIFF", "PBM, PGM or PPM"...).
    virtual std::string_view ShortName() const = 0;

    // Resets ImageProperties (all zero, gamma 1.0), reads the header at the stream's
    // current position and fills the record. Returns false when the data is not of
    // this reader's format. May throw the format's errors on damaged headers.
    virtual bool ReadProperties(Stream& stream, int imageIndex) = 0;

    // After ReadProperties: throws the error DecodeStream would raise for
    // what the header alone shows this reader cannot decode (a compression or
    // colour scheme it does not read), so that a picture can be judged
    // without decoding it. The base accepts every header.
    virtual void CheckHeader() const {}

    // Decodes the picture that starts at the stream's current position into the
    // bitmap. A reader whose ReadProperties rejects the data leaves the bitmap empty
    // and returns, unless its format says otherwise (PNG raises). Throws
    // EGraphicError kinds on failure; the bitmap is then empty.
    virtual void DecodeStream(Stream& stream) = 0;

    // Reads a whole file into memory (at most limits().maxFileSize bytes) and
    // decodes it. The path is remembered (FileName) for readers that read a file
    // beside it.
    virtual void LoadFromFile(const std::string& path);

    // Decodes bytes held in memory. The bytes need not outlive the call, except
    // for readers that say they keep them.
    virtual void LoadFromMemory(std::span<const uint8_t> bytes);

    // Asks the next decode for 1/denominator of the natural size on each side
    // (rounded up), for a view that draws fewer pixels: 2, 4 or 8. Returns the
    // denominator the reader will honour; the base decodes at full size only and
    // returns 1. A reader that reduces says so by overriding this.
    virtual int SetReduction(int denominator)
    {
        (void)denominator;
        return 1;
    }

    // Asks the next decode for one part of the picture only: `region` in the
    // reader's own pixels at full size (before any orientation step), its
    // edges multiples of the reduction or on the picture's edges. The bitmap
    // then holds that part at the reduction SetReduction set, each side
    // rounded up. Returns whether the reader will honour it; the base cannot
    // (the caller then cuts the part out of the whole decode).
    virtual bool SetRegion(const Rect& region)
    {
        (void)region;
        return false;
    }

    // Reads a picture's whole bytes once and makes the index its later part
    // decodes of the same bytes can start from; null when the format needs
    // none or this picture cannot have one. `cancelled` (may be empty) is
    // polled now and then: true ends the pass with null.
    virtual std::shared_ptr<const SeekIndex> BuildSeekIndex(std::span<const uint8_t> bytes,
                                                            const std::function<bool()>& cancelled) const
    {
        (void)bytes;
        (void)cancelled;
        return nullptr;
    }
    // An index BuildSeekIndex made from the bytes the next decodes read; a
    // reader ignores one it did not make.
    virtual void SetSeekIndex(std::shared_ptr<const SeekIndex> index) { (void)index; }

    // Whether the reader can read a file a piece at a time (SetInputFile)
    // rather than from its whole bytes in memory.
    virtual bool ReadsFileInPieces() const { return false; }
    // For such a reader: ReadProperties and the decode read this file from
    // now on, whatever bytes their stream holds.
    void SetInputFile(std::string path) { inputFile_ = std::move(path); }
    // The caller keeps the bytes it gives LoadFromMemory for as long as it
    // needs them: a reader that keeps its input need not copy it.
    void SetBytesHeldByCaller(bool held) { bytesHeld_ = held; }

    // What the last ReadProperties or decode found besides the pixels. Each of
    // them starts afresh (ResetProperties): ReadProperties fills what the header
    // holds (the orientation above all, which the choice of reduction depends
    // on), a decode fills everything it finds.
    const PictureMetadata& Metadata() const { return metadata_; }

    // ImageProperties' width and height are the stored picture's full size as
    // the reader's pixels come out at reduction 1 (after any turn its library
    // applies, see PictureMetadata::orientationApplied).
    const TImageProperties& ImageProperties() const { return properties_; }
    const Bitmap& bitmap() const { return bitmap_; }
    Bitmap TakeBitmap() { return std::move(bitmap_); }
    bool Empty() const { return bitmap_.empty(); }
    uint32_t Width() const { return bitmap_.width(); }
    uint32_t Height() const { return bitmap_.height(); }

    TColorManager& ColorManager() { return colorManager_; }

    void SetProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }

    // The file being decoded, empty for memory.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }

    // Stream position where the picture started (set by the reader in DecodeStream).
    size_t BasePosition() const { return basePosition_; }

protected:
    // Sends one progress notification (nothing when no handler is set).
    void ReportProgress(ProgressStage stage, int percent, bool redraw, const Rect& rect, std::string_view text);

    // The common shape of a decode's notifications.
    // Starting at 0 percent over the whole picture, with the given stage text.
    void ProgressStart(std::string_view text);
    // Running: rowsDone of rowsTotal decoded, rect = rows 0..rowsDone.
    void ProgressRows(std::string_view text, uint64_t rowsDone, uint64_t rowsTotal, bool redraw = true);
    // Ending at 100 percent.
    void ProgressEnd();

    // Resets properties to the all-zero state with gamma 1.0.
    void ResetProperties()
    {
        properties_ = TImageProperties{};
        metadata_ = PictureMetadata{};
    }

    // Releases the bitmap and a budget for the decode that starts now.
    AllocationBudget BeginDecode(Stream& stream);

    // The file named by SetInputFile; empty: the stream's bytes.
    const std::string& InputFile() const { return inputFile_; }
    bool BytesHeldByCaller() const { return bytesHeld_; }

    TImageProperties properties_;
    PictureMetadata metadata_;
    Bitmap bitmap_;
    TColorManager colorManager_;
    Limits limits_ = DefaultLimits();
    size_t basePosition_ = 0;

private:
    ProgressHandler progress_;
    std::string fileName_;
    std::string inputFile_;
    bool bytesHeld_ = false;
    Rect progressRect_;
};

// Reads a whole file into memory, at most maxSize bytes (EPictureTooLarge beyond,
// EInvalidGraphic when it cannot be read).
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxSize);

} // namespace telvarin::formats
