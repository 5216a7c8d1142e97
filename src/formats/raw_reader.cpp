#include "formats/raw_reader.h"

#include <algorithm>
#include <cstring>

#include <libraw/libraw.h>

#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/jpeg.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

namespace {

constexpr const char* kName = "RAW";
// The head of a TIFF-based RAW file taken as its EXIF block.
constexpr size_t kExifHead = size_t(1) << 20;

[[noreturn]] void Fail(int code)
{
    switch (code) {
    case LIBRAW_FILE_UNSUPPORTED: support::failInvalid(kName);
    case LIBRAW_IO_ERROR: support::failReadError(kName);
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_TOO_BIG:
    case LIBRAW_MEMPOOL_OVERFLOW: throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    case LIBRAW_DATA_ERROR: support::failCompression(FormatMessage(msg::kCompressionError, kName));
    case LIBRAW_NOT_IMPLEMENTED: support::failUnsupported(msg::kCompressionScheme, kName);
    default: support::failInvalid(kName);
    }
}

bool IsTiffLike(std::span<const uint8_t> b)
{
    return b.size() >= 8 && ((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'));
}

// The first bytes of the containers camera RAW files use: TIFF and its
// variants (ORF, RW2), ISO BMFF (CR3), Fujifilm's header (RAF).
bool HasRawSignature(std::span<const uint8_t> b)
{
    return IsTiffLike(b) || (b.size() >= 8 && std::memcmp(b.data() + 4, "ftyp", 4) == 0) ||
           (b.size() >= 8 && std::memcmp(b.data(), "FUJIFILM", 8) == 0);
}

// The file's TIFF structure as an EXIF block. ORF ("IIRO", "IIRS", "MMOR")
// and RW2 ("IIU\0") are TIFF with a magic of their own, set back to 42 here.
std::vector<uint8_t> ExifOfTiffRaw(std::span<const uint8_t> file)
{
    if (!IsTiffLike(file)) return {};
    std::vector<uint8_t> head(file.begin(), file.begin() + std::min(file.size(), kExifHead));
    if (head[0] == 'I') {
        head[2] = 42;
        head[3] = 0;
    } else {
        head[2] = 0;
        head[3] = 42;
    }
    return head;
}

// One LibRaw object over the file's bytes, identified (header parsed) and its
// preview unpacked when it has one.
struct Raw {
    std::unique_ptr<LibRaw> lr = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    bool previewJpeg = false, previewBitmap = false;
    std::span<const uint8_t> preview; // the JPEG preview's bytes, inside lr
    uint32_t previewWidth = 0, previewHeight = 0;
    uint32_t width = 0, height = 0; // the developed picture, turned

    // False for data LibRaw does not take for a RAW file.
    bool Open(std::span<const uint8_t> bytes, const Limits& limits)
    {
        lr->imgdata.params.max_raw_memory_mb =
            unsigned(std::clamp<uint64_t>(limits.maxAllocation >> 20, 1, LIBRAW_MAX_ALLOC_MB_DEFAULT));
        const int opened = lr->open_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size());
        if (opened == LIBRAW_FILE_UNSUPPORTED) return false;
        // Reading past the end of something that does not begin as a RAW
        // file does is no cut-short RAW file.
        if (opened == LIBRAW_IO_ERROR && !HasRawSignature(bytes)) return false;
        if (opened != LIBRAW_SUCCESS) Fail(opened);
        const auto& s = lr->imgdata.sizes;
        const bool turned = (s.flip & 4) != 0;
        width = turned ? s.height : s.width;
        height = turned ? s.width : s.height;

        const auto& t = lr->imgdata.thumbnail;
        // The preview's kind is known once it is unpacked.
        if (t.tlength > 0 && t.tlength <= limits.maxAllocation && lr->unpack_thumb() == LIBRAW_SUCCESS && t.thumb) {
            if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
                preview = {reinterpret_cast<const uint8_t*>(t.thumb), t.tlength};
                if (auto size = JpegNaturalSize(preview)) {
                    previewJpeg = true;
                    previewWidth = size->width;
                    previewHeight = size->height;
                }
            } else if (uint64_t(t.twidth) * t.theight * 3 <= t.tlength) {
                previewBitmap = true;
                previewWidth = t.twidth;
                previewHeight = t.theight;
            }
            if (previewJpeg || previewBitmap) {
                // Stored unturned: compare like with like.
                const uint32_t w = turned ? height : width, h = turned ? width : height;
                if (!IsUsablePreview(previewWidth, previewHeight, w, h)) previewJpeg = previewBitmap = false;
            }
        }
        return true;
    }
    bool HasPreview() const { return previewJpeg || previewBitmap; }
};

void FillFrom(const Raw& raw, std::span<const uint8_t> file, TImageProperties& p, PictureMetadata& m)
{
    p.width = raw.HasPreview() ? raw.previewWidth : raw.width;
    p.height = raw.HasPreview() ? raw.previewHeight : raw.height;
    p.bitsPerSample = 8;
    p.samplesPerPixel = 3;
    p.bitsPerPixel = 24;
    p.colorScheme = ColorScheme::RGB;
    p.compression = raw.previewJpeg ? CompressionType::JPEG : CompressionType::Other;
    m.orientation = OrientationOfRawFlip(raw.lr->imgdata.sizes.flip);
    m.orientationApplied = !raw.HasPreview();
    if (raw.previewJpeg) m.exif = ExifBlockOfJpeg(raw.preview);
    if (m.exif.empty()) m.exif = ExifOfTiffRaw(file);
}

} // namespace

Orientation OrientationOfRawFlip(int flip)
{
    switch (flip) {
    case 3: return Orientation::BottomRight;
    case 5: return Orientation::LeftBottom;
    case 6: return Orientation::RightTop;
    default: return Orientation::TopLeft;
    }
}

bool IsUsablePreview(uint32_t previewWidth, uint32_t previewHeight, uint32_t width, uint32_t height)
{
    const uint64_t previewLong = std::max(previewWidth, previewHeight), pictureLong = std::max(width, height);
    return previewWidth > 0 && previewHeight > 0 && previewLong * 4 >= pictureLong;
}

bool TRAWGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    Raw raw;
    if (!raw.Open(stream.Rest(), limits_)) return false;
    FillFrom(raw, stream.Rest(), properties_, metadata_);
    source_ = raw.previewJpeg ? Source::JpegPreview : raw.previewBitmap ? Source::BitmapPreview : Source::Development;
    return true;
}

int TRAWGraphic::SetReduction(int denominator)
{
    const int d = (denominator == 2 || denominator == 4 || denominator == 8) ? denominator : 1;
    switch (source_) {
    case Source::JpegPreview: reduction_ = d; break;
    case Source::BitmapPreview: reduction_ = 1; break;
    case Source::Development: reduction_ = d > 1 ? 2 : 1; break;
    }
    return reduction_;
}

void TRAWGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    const std::span<const uint8_t> file = stream.Rest();
    Raw raw;
    if (!raw.Open(file, limits_)) support::failInvalid(kName);
    FillFrom(raw, file, properties_, metadata_);
    source_ = raw.previewJpeg ? Source::JpegPreview : raw.previewBitmap ? Source::BitmapPreview : Source::Development;
    SetReduction(reduction_);
    budget.CheckDimensions(properties_.width, properties_.height);
    if (properties_.width == 0 || properties_.height == 0) support::failInvalid(kName);
    ProgressStart(stage::kPreparing);

    if (raw.previewJpeg) {
        TJPEGGraphic jpeg;
        jpeg.SetLimits(limits_);
        jpeg.SetScale(reduction_);
        jpeg.LoadFromMemory(raw.preview);
        bitmap_ = jpeg.TakeBitmap();
    } else if (raw.previewBitmap) {
        bitmap_.Allocate(raw.previewWidth, raw.previewHeight, PixelFormat::Rgb24, budget);
        const auto* thumb = reinterpret_cast<const uint8_t*>(raw.lr->imgdata.thumbnail.thumb);
        std::memcpy(bitmap_.pixels().data(), thumb, bitmap_.pixels().size());
    } else {
        // No preview worth showing: develop the sensor data.
        const uint64_t pixels = uint64_t(raw.width) * raw.height;
        budget.Reserve(CheckedMul(pixels, 8, kName)); // LibRaw's 4 x 16-bit working picture
        raw.lr->imgdata.params.half_size = reduction_ > 1 ? 1 : 0;
        raw.lr->imgdata.params.output_bps = 8;
        raw.lr->imgdata.params.use_camera_wb = 1;
        int code = raw.lr->unpack();
        if (code != LIBRAW_SUCCESS) Fail(code);
        code = raw.lr->dcraw_process();
        if (code != LIBRAW_SUCCESS) Fail(code);
        int error = 0;
        libraw_processed_image_t* image = raw.lr->dcraw_make_mem_image(&error);
        if (!image) Fail(error ? error : LIBRAW_UNSPECIFIED_ERROR);
        struct Release {
            libraw_processed_image_t* p;
            ~Release() { LibRaw::dcraw_clear_mem(p); }
        } release{image};
        if (image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 8 ||
            uint64_t(image->width) * image->height * 3 > image->data_size)
            support::failInvalid(kName);
        bitmap_.Allocate(image->width, image->height, PixelFormat::Rgb24, budget);
        std::memcpy(bitmap_.pixels().data(), image->data, bitmap_.pixels().size());
    }
    ProgressRows(stage::kTransfering, properties_.height, properties_.height);
    ProgressEnd();
}

} // namespace telvarin::formats
