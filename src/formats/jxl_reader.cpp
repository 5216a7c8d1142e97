#include "formats/jxl_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

namespace {

constexpr const char* kName = "JPEG XL";
// Largest Exif box kept: far beyond any camera's block.
constexpr size_t kMaxExifBox = size_t(16) << 20;
// libjxl's own buffers per pixel while it decodes a frame (three planes of
// 32-bit floats and their neighbours), counted before it starts.
constexpr uint64_t kDecoderBytesPerPixel = 16;

struct Decoder {
    JxlDecoder* d = JxlDecoderCreate(nullptr);
    void* runner = nullptr;
    ~Decoder()
    {
        if (d) JxlDecoderDestroy(d);
        if (runner) JxlThreadParallelRunnerDestroy(runner);
    }
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// The Exif box as libjxl hands it over, in pieces when it is larger than the
// buffer given.
struct BoxCollector {
    std::vector<uint8_t> buffer;
    bool active = false;

    void Start(JxlDecoder* d)
    {
        buffer.resize(size_t(64) << 10);
        active = JxlDecoderSetBoxBuffer(d, buffer.data(), buffer.size()) == JXL_DEC_SUCCESS;
    }
    // The box wants more room: double it, up to the limit.
    bool Grow(JxlDecoder* d)
    {
        const size_t unused = JxlDecoderReleaseBoxBuffer(d);
        const size_t used = buffer.size() - unused;
        if (buffer.size() >= kMaxExifBox) {
            active = false;
            buffer.clear();
            return false;
        }
        buffer.resize(std::min(buffer.size() * 2, kMaxExifBox));
        return JxlDecoderSetBoxBuffer(d, buffer.data() + used, buffer.size() - used) == JXL_DEC_SUCCESS;
    }
    // The box is over: the bytes it filled.
    void Finish(JxlDecoder* d, std::vector<uint8_t>& exif)
    {
        if (!active) return;
        const size_t unused = JxlDecoderReleaseBoxBuffer(d);
        buffer.resize(buffer.size() - unused);
        if (exif.empty()) exif = ExifBlockOf(buffer);
        active = false;
        buffer.clear();
    }
};

bool IsSrgb(const JxlColorEncoding& c)
{
    return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
           c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

} // namespace

bool TJXLGraphic::Run(std::span<const uint8_t> bytes, AllocationBudget* budget)
{
    const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
    if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) {
        if (signature == JXL_SIG_NOT_ENOUGH_BYTES && !bytes.empty()) support::failReadError(kName);
        return false;
    }
    const bool decode = budget != nullptr;
    Decoder dec;
    if (!dec.d) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    int events = JXL_DEC_BASIC_INFO | JXL_DEC_BOX;
    if (decode) {
        events |= JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
        dec.runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
        if (dec.runner) JxlDecoderSetParallelRunner(dec.d, JxlThreadParallelRunner, dec.runner);
    }
    if (JxlDecoderSubscribeEvents(dec.d, events) != JXL_DEC_SUCCESS) support::failInvalid(kName);
    JxlDecoderSetKeepOrientation(dec.d, JXL_TRUE);
    JxlDecoderSetUnpremultiplyAlpha(dec.d, JXL_TRUE);
    JxlDecoderSetDecompressBoxes(dec.d, JXL_TRUE);
    // The input is left open: libjxl then says when data is missing instead of
    // calling the file damaged, and once the picture (or the header) is read,
    // wanting more only means that no box follows.
    if (JxlDecoderSetInput(dec.d, bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) support::failInvalid(kName);

    BoxCollector box;
    JxlBasicInfo info{};
    bool haveInfo = false, pictureDone = false;
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec.d);
        if (status != JXL_DEC_BOX_NEED_MORE_OUTPUT) box.Finish(dec.d, metadata_.exif);
        switch (status) {
        case JXL_DEC_ERROR:
            if (!haveInfo) support::failInvalid(kName);
            support::failCompression(FormatMessage(msg::kCompressionError, kName));
        case JXL_DEC_NEED_MORE_INPUT:
            if (decode ? !bitmap_.empty() && pictureDone : haveInfo) return true;
            support::failReadError(kName);
        case JXL_DEC_BOX: {
            JxlBoxType type;
            if (JxlDecoderGetBoxType(dec.d, type, JXL_TRUE) == JXL_DEC_SUCCESS && std::memcmp(type, "Exif", 4) == 0 &&
                metadata_.exif.empty())
                box.Start(dec.d);
            break;
        }
        case JXL_DEC_BOX_NEED_MORE_OUTPUT:
            if (!box.Grow(dec.d)) support::failInvalid(kName);
            break;
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(dec.d, &info) != JXL_DEC_SUCCESS) support::failInvalid(kName);
            haveInfo = true;
            const bool alpha = info.alpha_bits > 0;
            properties_.width = info.xsize;
            properties_.height = info.ysize;
            properties_.bitsPerSample = info.bits_per_sample;
            properties_.samplesPerPixel = alpha ? 4 : 3;
            properties_.bitsPerPixel = properties_.bitsPerSample * properties_.samplesPerPixel;
            properties_.colorScheme = alpha ? ColorScheme::RGBA : ColorScheme::RGB;
            properties_.compression = CompressionType::Other;
            if (alpha) properties_.options |= ioHasAlpha;
            metadata_.orientation = OrientationFromTag(uint32_t(info.orientation));
            // An animation shows its first frame: JPEG XL animations are not played.
            metadata_.frameCount = 1;
            // Describing needs the header and the boxes: the codestream is
            // skipped to reach those after it.
            if (!decode) break;
            budget->CheckDimensions(info.xsize, info.ysize);
            if (info.xsize == 0 || info.ysize == 0) support::failInvalid(kName);
            budget->Reserve(CheckedMul(uint64_t(info.xsize) * info.ysize, kDecoderBytesPerPixel, kName));
            format.num_channels = alpha ? 4 : 3;
            ProgressStart(stage::kPreparing);
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            JxlColorEncoding encoding;
            if (JxlDecoderGetColorAsEncodedProfile(dec.d, &format, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
                    JXL_DEC_SUCCESS &&
                IsSrgb(encoding))
                break; // sRGB pixels: nothing to describe
            size_t size = 0;
            if (JxlDecoderGetICCProfileSize(dec.d, &format, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS &&
                size > 0 && size <= kMaxExifBox) {
                metadata_.colour.icc.resize(size);
                if (JxlDecoderGetColorAsICCProfile(dec.d, &format, JXL_COLOR_PROFILE_TARGET_DATA,
                                                   metadata_.colour.icc.data(), size) != JXL_DEC_SUCCESS)
                    metadata_.colour.icc.clear();
            }
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            bitmap_.Allocate(info.xsize, info.ysize, format.num_channels == 4 ? PixelFormat::Rgba32 : PixelFormat::Rgb24,
                             *budget);
            size_t size = 0;
            if (JxlDecoderImageOutBufferSize(dec.d, &format, &size) != JXL_DEC_SUCCESS ||
                size != bitmap_.pixels().size() ||
                JxlDecoderSetImageOutBuffer(dec.d, &format, bitmap_.pixels().data(), size) != JXL_DEC_SUCCESS)
                support::failInvalid(kName);
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            pictureDone = true;
            ProgressRows(stage::kTransfering, info.ysize, info.ysize);
            // The first frame of an animation is its still picture: the
            // others are not decoded.
            if (info.have_animation) return true;
            break;
        case JXL_DEC_SUCCESS: return haveInfo && (!decode || pictureDone);
        default: break;
        }
    }
}

bool TJXLGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    return Run(stream.Rest(), nullptr);
}

void TJXLGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    if (!Run(stream.Rest(), &budget)) support::failInvalid(kName);
    if (bitmap_.empty()) support::failInvalid(kName);
    ProgressEnd();
}

} // namespace telvarin::formats
