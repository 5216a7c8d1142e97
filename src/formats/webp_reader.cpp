#include "formats/webp_reader.h"

#include <algorithm>
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "formats/animation.h"
#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

namespace {

constexpr const char* kName = "WebP";

struct Demux {
    WebPDemuxer* d = nullptr;
    explicit Demux(std::span<const uint8_t> bytes)
    {
        const WebPData data{bytes.data(), bytes.size()};
        d = WebPDemux(&data);
    }
    ~Demux()
    {
        if (d) WebPDemuxDelete(d);
    }
    Demux(const Demux&) = delete;
    Demux& operator=(const Demux&) = delete;

    std::span<const uint8_t> Chunk(const char fourcc[4]) const
    {
        WebPChunkIterator it;
        if (!WebPDemuxGetChunk(d, fourcc, 1, &it)) return {};
        const std::span<const uint8_t> out(it.chunk.bytes, it.chunk.size);
        WebPDemuxReleaseChunkIterator(&it); // the bytes stay: they point into the file
        return out;
    }
};

struct AnimDecoder {
    WebPAnimDecoder* d = nullptr;
    ~AnimDecoder()
    {
        if (d) WebPAnimDecoderDelete(d);
    }
};

[[noreturn]] void FailStatus(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: support::failReadError(kName);
    case VP8_STATUS_UNSUPPORTED_FEATURE: support::failUnsupported(msg::kCompressionScheme, kName);
    case VP8_STATUS_OUT_OF_MEMORY: throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    case VP8_STATUS_BITSTREAM_ERROR: support::failCompression(FormatMessage(msg::kCompressionError, kName));
    default: support::failInvalid(kName);
    }
}

} // namespace

bool TWebPGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const std::span<const uint8_t> bytes = stream.Rest();
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) {
        // A WebP file shorter than its RIFF header says was cut short.
        const bool riff = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                          std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
        const uint64_t declared = riff ? 8 + (uint64_t(bytes[4]) | uint64_t(bytes[5]) << 8 | uint64_t(bytes[6]) << 16 |
                                              uint64_t(bytes[7]) << 24)
                                       : 0;
        if (riff && (status == VP8_STATUS_NOT_ENOUGH_DATA || declared > bytes.size())) support::failReadError(kName);
        return false;
    }
    properties_.width = uint32_t(features.width);
    properties_.height = uint32_t(features.height);
    properties_.bitsPerSample = 8;
    properties_.samplesPerPixel = features.has_alpha ? 4 : 3;
    properties_.bitsPerPixel = properties_.bitsPerSample * properties_.samplesPerPixel;
    properties_.colorScheme = features.has_alpha ? ColorScheme::RGBA : ColorScheme::RGB;
    properties_.compression = CompressionType::Other;
    properties_.compressionCode = uint32_t(features.format); // 0 mixed, 1 lossy, 2 lossless
    if (features.has_alpha) properties_.options |= ioHasAlpha;

    const Demux demux(bytes);
    if (demux.d) {
        // The canvas of an extended file is the picture's size (its frames may be smaller).
        properties_.width = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_WIDTH);
        properties_.height = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_HEIGHT);
        metadata_.frameCount = std::max<uint32_t>(1, WebPDemuxGetI(demux.d, WEBP_FF_FRAME_COUNT));
        properties_.imageCount = metadata_.frameCount;
        const auto exif = demux.Chunk("EXIF");
        metadata_.exif = ExifBlockOf(exif);
        if (auto o = ExifOrientation(metadata_.exif)) metadata_.orientation = *o;
        const auto icc = demux.Chunk("ICCP");
        metadata_.colour.icc.assign(icc.begin(), icc.end());
    }
    return true;
}

int TWebPGraphic::SetReduction(int denominator)
{
    reduction_ = (denominator == 2 || denominator == 4 || denominator == 8) ? denominator : 1;
    // An animation's first frame is composed at full size.
    return metadata_.frameCount > 1 ? 1 : reduction_;
}

void TWebPGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    const std::span<const uint8_t> bytes = stream.Rest();
    if (!ReadProperties(stream, 0)) support::failInvalid(kName);
    const uint32_t width = properties_.width, height = properties_.height;
    budget.CheckDimensions(width, height);
    if (width == 0 || height == 0) support::failInvalid(kName);
    const bool alpha = (properties_.options & ioHasAlpha) != 0;
    ProgressStart(stage::kPreparing);

    if (metadata_.frameCount > 1) {
        // The first frame of an animation, composed on its canvas at full size.
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) support::failInvalid(kName);
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        // The decoder keeps two canvases of its own.
        budget.Reserve(CheckedMul(uint64_t(width) * height, 8, kName));
        const WebPData data{bytes.data(), bytes.size()};
        AnimDecoder anim;
        anim.d = WebPAnimDecoderNew(&data, &options);
        if (!anim.d) support::failCompression(FormatMessage(msg::kCompressionError, kName));
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(anim.d, &canvas, &timestamp))
            support::failCompression(FormatMessage(msg::kCompressionError, kName));
        bitmap_.Allocate(width, height, PixelFormat::Rgba32, budget);
        std::memcpy(bitmap_.pixels().data(), canvas, bitmap_.pixels().size());
        ProgressRows(stage::kTransfering, height, height);
        ProgressEnd();
        return;
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) support::failInvalid(kName);
    // Lossy data: libwebp reconstructs, filters and writes out each row of
    // macroblocks on a thread of its own while this one parses the next row,
    // so a large picture shows sooner when a second core is free; lossless
    // data ignores it.
    config.options.use_threads = 1;
    uint32_t outWidth = width, outHeight = height;
    if (reduction_ > 1) {
        // libwebp itself skips the in-loop filter and the fancy chroma
        // upsampling of a decode scaled below 3/4 of the size: their effect
        // does not survive the averaging (docs/formats-today.md, "Reduced
        // decodes"), so setting those options here would change nothing.
        outWidth = (width + uint32_t(reduction_) - 1) / uint32_t(reduction_);
        outHeight = (height + uint32_t(reduction_) - 1) / uint32_t(reduction_);
        config.options.use_scaling = 1;
        config.options.scaled_width = int(outWidth);
        config.options.scaled_height = int(outHeight);
    }
    // Lossless data is decoded through a whole-picture buffer of its own.
    if (properties_.compressionCode == 2) budget.Reserve(CheckedMul(uint64_t(width) * height, 4, kName));
    bitmap_.Allocate(outWidth, outHeight, alpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24, budget);
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap_.pixels().data();
    config.output.u.RGBA.stride = int(bitmap_.stride());
    config.output.u.RGBA.size = bitmap_.pixels().size();
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) FailStatus(status);
    ProgressRows(stage::kTransfering, height, height);
    ProgressEnd();
}

namespace {

// WebP frames through libwebp's animation decoder, which composes them on its
// canvas (blending and disposal as the frames say) and keeps that canvas only.
class WebPAnimation final : public AnimationDecoder {
public:
    WebPAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes, const Limits& limits)
        : bytes_(std::move(bytes)), limits_(limits)
    {
    }

    bool Open()
    {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) return false;
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        const WebPData data{bytes_->data(), bytes_->size()};
        // The canvas is checked before libwebp allocates its own two.
        const Demux demux(*bytes_);
        if (!demux.d) return false;
        const uint64_t w = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_WIDTH), h = WebPDemuxGetI(demux.d, WEBP_FF_CANVAS_HEIGHT);
        AllocationBudget budget(limits_, kName);
        budget.CheckDimensions(w, h);
        budget.Reserve(CheckedMul(w * h, 4 * 4, kName)); // libwebp's two canvases and two frames in flight
        decoder_.d = WebPAnimDecoderNew(&data, &options);
        if (!decoder_.d || !WebPAnimDecoderGetInfo(decoder_.d, &info_)) return false;
        return info_.frame_count >= 2 && info_.canvas_width > 0 && info_.canvas_height > 0;
    }

    uint32_t FrameCount() const override { return info_.frame_count; }
    uint32_t PlayCount() const override { return info_.loop_count; }
    PictureSize Canvas() const override { return {info_.canvas_width, info_.canvas_height}; }

protected:
    bool NextStored(Bitmap& picture, uint32_t& delayMs) override
    {
        if (!WebPAnimDecoderHasMoreFrames(decoder_.d)) return false;
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder_.d, &canvas, &timestamp))
            support::failCompression(FormatMessage(msg::kCompressionError, kName));
        // A frame's timestamp is when it ends.
        delayMs = uint32_t(std::max(0, timestamp - previousEnd_));
        previousEnd_ = timestamp;
        AllocationBudget budget(limits_, kName);
        picture.Allocate(info_.canvas_width, info_.canvas_height, PixelFormat::Rgba32, budget);
        std::memcpy(picture.pixels().data(), canvas, picture.pixels().size());
        return true;
    }

    void Rewind() override
    {
        WebPAnimDecoderReset(decoder_.d);
        previousEnd_ = 0;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    Limits limits_;
    AnimDecoder decoder_;
    WebPAnimInfo info_{};
    int previousEnd_ = 0;
};

} // namespace

std::unique_ptr<AnimationDecoder> OpenWebPAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                    const Limits& limits)
{
    auto animation = std::make_unique<WebPAnimation>(std::move(bytes), limits);
    if (!animation->Open()) return nullptr;
    return animation;
}

std::unique_ptr<TGraphicExGraphic> CreateWebPGraphic()
{
    return std::make_unique<TWebPGraphic>();
}

} // namespace telvarin::formats
