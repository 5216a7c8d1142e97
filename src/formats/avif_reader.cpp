#include "formats/avif_reader.h"
#include "formats/orientation.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <avif/avif.h>

#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

namespace {

constexpr const char* kName = "AVIF";

struct Decoder {
    avifDecoder* d = avifDecoderCreate();
    ~Decoder()
    {
        if (d) avifDecoderDestroy(d);
    }
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

bool LooksLikeIsoBmff(std::span<const uint8_t> b)
{
    return b.size() >= 12 && std::memcmp(b.data() + 4, "ftyp", 4) == 0;
}

[[noreturn]] void FailResult(avifResult result)
{
    switch (result) {
    case AVIF_RESULT_TRUNCATED_DATA: support::failReadError(kName);
    case AVIF_RESULT_OUT_OF_MEMORY: throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    case AVIF_RESULT_DECODE_COLOR_FAILED:
    case AVIF_RESULT_DECODE_ALPHA_FAILED:
        support::failCompression(FormatMessage(msg::kCompressionError, kName));
    case AVIF_RESULT_NOT_IMPLEMENTED:
    case AVIF_RESULT_NO_CODEC_AVAILABLE: support::failUnsupported(msg::kCompressionScheme, kName);
    default: support::failInvalid(kName);
    }
}

// Parses the container: sizes, metadata, transformation boxes. Throws for a
// file that says it is ISO BMFF but does not hold together; false for data
// that is not AVIF at all.
bool Parse(Decoder& dec, std::span<const uint8_t> bytes, const Limits& limits)
{
    if (!dec.d) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    if (!LooksLikeIsoBmff(bytes)) return false;
    dec.d->maxThreads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    dec.d->imageSizeLimit = uint32_t(std::min<uint64_t>(limits.maxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    dec.d->imageDimensionLimit = limits.maxSide;
    dec.d->imageCountLimit = 1; // the primary picture only
    dec.d->strictFlags = AVIF_STRICT_DISABLED; // files in the wild break the letter of the standard
    if (avifDecoderSetIOMemory(dec.d, bytes.data(), bytes.size()) != AVIF_RESULT_OK) support::failInvalid(kName);
    const avifResult parsed = avifDecoderParse(dec.d);
    if (parsed == AVIF_RESULT_INVALID_FTYP) return false;
    if (parsed != AVIF_RESULT_OK) FailResult(parsed);
    return true;
}

} // namespace

namespace {

void FillFrom(const avifDecoder* dec, TImageProperties& p, PictureMetadata& m)
{
    const avifImage* image = dec->image;
    p.width = image->width;
    p.height = image->height;
    p.bitsPerSample = image->depth;
    p.samplesPerPixel = dec->alphaPresent ? 4 : 3;
    p.bitsPerPixel = p.bitsPerSample * p.samplesPerPixel;
    p.colorScheme = dec->alphaPresent ? ColorScheme::RGBA : ColorScheme::RGB;
    p.compression = CompressionType::Other;
    p.imageCount = uint32_t(std::max(1, dec->imageCount));
    if (dec->alphaPresent) p.options |= ioHasAlpha;

    m.frameCount = 1;
    m.exif = ExifBlockOf({image->exif.data, image->exif.size});
    // The container's boxes rule; an EXIF Orientation tag beside them is not applied.
    const int angle = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle : 0;
    const int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? image->imir.mode : -1;
    m.orientation = OrientationOfHeifTransform(angle, mirror);
    if (image->icc.size > 0) {
        m.colour.icc.assign(image->icc.data, image->icc.data + image->icc.size);
    } else {
        ColourDescription::Cicp cicp;
        cicp.primaries = uint16_t(image->colorPrimaries);
        cicp.transfer = uint16_t(image->transferCharacteristics);
        cicp.matrix = uint16_t(image->matrixCoefficients);
        cicp.fullRange = image->yuvRange == AVIF_RANGE_FULL;
        if (cicp.Specified()) m.colour.cicp = cicp;
    }
}

} // namespace

bool TAVIFGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    Decoder dec;
    if (!Parse(dec, stream.Rest(), limits_)) return false;
    FillFrom(dec.d, properties_, metadata_);
    return true;
}

void TAVIFGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    Decoder dec;
    if (!Parse(dec, stream.Rest(), limits_)) support::failInvalid(kName);
    FillFrom(dec.d, properties_, metadata_);
    const uint32_t width = properties_.width, height = properties_.height;
    budget.CheckDimensions(width, height);
    if (width == 0 || height == 0) support::failInvalid(kName);
    // The decoder's planes: up to three of full size (4:4:4) and alpha, 16 bits
    // a sample beyond 8 bits.
    const uint64_t sampleBytes = properties_.bitsPerSample > 8 ? 2 : 1;
    budget.Reserve(CheckedMul(uint64_t(width) * height, sampleBytes * (dec.d->alphaPresent ? 4 : 3), kName));
    ProgressStart(stage::kPreparing);

    const avifResult decoded = avifDecoderNextImage(dec.d);
    if (decoded != AVIF_RESULT_OK) FailResult(decoded);
    const avifImage* image = dec.d->image;
    if (image->width != width || image->height != height) support::failInvalid(kName);

    const bool alpha = dec.d->alphaPresent != 0;
    bitmap_.Allocate(width, height, alpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24, budget);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    rgb.pixels = bitmap_.pixels().data();
    rgb.rowBytes = uint32_t(bitmap_.stride());
    const avifResult converted = avifImageYUVToRGB(image, &rgb);
    if (converted != AVIF_RESULT_OK) {
        bitmap_.Clear();
        FailResult(converted);
    }
    ProgressRows(stage::kTransfering, height, height);
    ProgressEnd();
}

} // namespace telvarin::formats
