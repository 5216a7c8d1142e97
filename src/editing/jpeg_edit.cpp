#include "editing/jpeg_edit.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <climits>
#include <memory>
#include <string>

#include "formats/jpeg.h"
#include "formats/limits.h"
#include "formats/orientation.h"
#include "formats/stream.h"

namespace telvarin::editing {

namespace {

struct HandleCloser {
    void operator()(void* h) const { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFree {
    void operator()(unsigned char* p) const { tjFree(p); }
};
using TjBuffer = std::unique_ptr<unsigned char, BufferFree>;

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the phase that called in. Each phase holds only trivially
// destructible locals between its setjmp and its libjpeg calls.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void OnEncodeError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void OnEncodeMessage(j_common_ptr, int) {}

constexpr std::uint32_t kEncodeStrip = 16;

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    unsigned char* out = nullptr;  // jpeg_mem_dest's buffer (malloc)
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = "JPEG encoding failed";

    Compressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnEncodeError;
        err.pub.emit_message = OnEncodeMessage;
    }
    ~Compressor()
    {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(out);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Baseline, 4:2:0, the standard tables scaled to the quality: libjpeg's
// defaults, as cjpeg uses them.
bool SetUpPhase(Compressor& c, PictureSize size, int quality)
{
    if (setjmp(c.err.jump)) return false;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    jpeg_mem_dest(&c.cinfo, &c.out, &c.outSize);
    c.cinfo.image_width = size.width;
    c.cinfo.image_height = size.height;
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    return true;
}

bool WritePhase(Compressor& c, const RowFiller& fill, std::uint8_t* strip, std::size_t stride, std::uint32_t height)
{
    if (setjmp(c.err.jump)) {
        c.err.pub.format_message(reinterpret_cast<j_common_ptr>(&c.cinfo), c.message);
        return false;
    }
    jpeg_start_compress(&c.cinfo, TRUE);
    JSAMPROW rows[kEncodeStrip];
    for (std::uint32_t i = 0; i < kEncodeStrip; ++i) rows[i] = strip + i * stride;
    for (std::uint32_t y = 0; y < height; y += kEncodeStrip) {
        const std::uint32_t n = std::min(kEncodeStrip, height - y);
        fill(y, n, strip, stride);
        jpeg_write_scanlines(&c.cinfo, rows, n);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

// The orientation a turn or mirror gives a picture shown as stored.
formats::Orientation OrientationOf(TransformKind kind)
{
    switch (kind) {
    case TransformKind::RotateLeft: return formats::Orientation::LeftBottom;
    case TransformKind::RotateRight: return formats::Orientation::RightTop;
    case TransformKind::Rotate180: return formats::Orientation::BottomRight;
    case TransformKind::FlipHorizontal: return formats::Orientation::TopRight;
    case TransformKind::FlipVertical: return formats::Orientation::BottomLeft;
    case TransformKind::Shrink: break;
    }
    return formats::Orientation::TopLeft;
}

// TurboJPEG's lossless operation for each orientation.
int OperationOf(formats::Orientation o)
{
    switch (o) {
    case formats::Orientation::TopLeft: return TJXOP_NONE;
    case formats::Orientation::TopRight: return TJXOP_HFLIP;
    case formats::Orientation::BottomRight: return TJXOP_ROT180;
    case formats::Orientation::BottomLeft: return TJXOP_VFLIP;
    case formats::Orientation::LeftTop: return TJXOP_TRANSPOSE;
    case formats::Orientation::RightTop: return TJXOP_ROT90;
    case formats::Orientation::RightBottom: return TJXOP_TRANSVERSE;
    case formats::Orientation::LeftBottom: return TJXOP_ROT270;
    }
    return TJXOP_NONE;
}

std::optional<std::vector<std::uint8_t>> LosslessOperation(std::span<const std::uint8_t> jpeg, int op)
{
    if (jpeg.empty() || jpeg.size() > ULONG_MAX) return std::nullopt;
    Handle h(tjInitTransform());
    if (!h) return std::nullopt;
    tjtransform t{};
    t.op = op;
    // PERFECT: refuse rather than leave edge blocks untransformed; COPYNONE:
    // the save writes the old file's metadata itself, thumbnail dropped.
    t.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(h.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &out, &outSize, &t, 0);
    TjBuffer owned(out);
    if (rc != 0 || out == nullptr || outSize == 0) return std::nullopt;
    return std::vector<std::uint8_t>(out, out + outSize);
}

formats::Bitmap DecodeBitmap(std::span<const std::uint8_t> jpeg)
{
    formats::TJPEGGraphic reader;
    try {
        reader.LoadFromMemory(jpeg);
    } catch (const std::exception& e) {
        throw JpegEditError(e.what());
    }
    formats::Bitmap bitmap = reader.TakeBitmap();
    if (bitmap.empty() || bitmap.format() != formats::PixelFormat::Rgb24) throw JpegEditError("nothing decoded");
    return bitmap;
}

formats::Bitmap Turned(formats::Bitmap&& bitmap, formats::Orientation turn)
{
    formats::AllocationBudget budget(formats::DefaultLimits(), "JPEG");
    budget.Reserve(bitmap.pixels().size());
    return formats::Orient(std::move(bitmap), turn, budget);
}

} // namespace

std::optional<std::vector<std::uint8_t>> LosslessTransform(std::span<const std::uint8_t> jpeg, TransformKind kind)
{
    if (kind == TransformKind::Shrink) return std::nullopt;
    return LosslessOperation(jpeg, OperationOf(OrientationOf(kind)));
}

formats::Orientation JpegOrientation(std::span<const std::uint8_t> jpeg)
{
    formats::TJPEGGraphic reader;
    formats::Stream header(jpeg);
    if (!reader.ReadProperties(header, 0)) return formats::Orientation::TopLeft;
    return reader.Metadata().orientation;
}

formats::Orientation Combined(formats::Orientation shown, TransformKind kind)
{
    // Followed on a 3 x 2 picture, whose six pixels tell all eight apart.
    constexpr std::uint32_t w = 3, h = 2;
    const formats::Orientation then = OrientationOf(kind);
    const bool swapped = formats::SwapsSides(shown);
    const std::uint32_t sw = swapped ? h : w, sh = swapped ? w : h;
    for (std::uint8_t tag = 1; tag <= 8; ++tag) {
        const auto candidate = formats::Orientation(tag);
        bool same = true;
        for (std::uint32_t y = 0; y < h && same; ++y)
            for (std::uint32_t x = 0; x < w && same; ++x) {
                const formats::PixelPosition first = formats::OrientedPosition(x, y, w, h, shown);
                same = formats::OrientedPosition(first.x, first.y, sw, sh, then) ==
                       formats::OrientedPosition(x, y, w, h, candidate);
            }
        if (same) return candidate;
    }
    return then;  // not reached: the eight form a group
}
RgbImage DecodeFullSize(std::span<const std::uint8_t> jpeg, formats::Orientation shown)
{
    formats::Bitmap bitmap = Turned(DecodeBitmap(jpeg), shown);
    // The decoder's rows are packed as RgbImage's are: its buffer is taken whole.
    return RgbImage(bitmap.width(), bitmap.height(), std::move(bitmap.pixels()));
}

std::vector<std::uint8_t> EncodeJpeg(const RgbView& pixels, int quality)
{
    return EncodeJpeg({pixels.width, pixels.height},
                      [&pixels](std::uint32_t first, std::uint32_t count, std::uint8_t* rows, std::size_t stride) {
                          for (std::uint32_t i = 0; i < count; ++i)
                              std::memcpy(rows + i * stride, pixels.row(first + i), std::size_t{pixels.width} * 3);
                      },
                      quality);
}

std::vector<std::uint8_t> EncodeJpeg(PictureSize size, const RowFiller& fill, int quality)
{
    // JPEG's own limit on a side.
    if (size.width == 0 || size.height == 0 || size.width > JPEG_MAX_DIMENSION || size.height > JPEG_MAX_DIMENSION)
        throw PictureTooLarge("picture too large to encode as JPEG");
    Compressor c;
    if (!SetUpPhase(c, size, quality)) throw JpegEditError("cannot start the JPEG encoder");
    // A strip of rows at a time, as the encoder takes them.
    const std::size_t stride = std::size_t{size.width} * 3 + kTurnSlack;  // room for a turn's whole words
    std::vector<std::uint8_t> strip(std::size_t{kEncodeStrip} * stride);
    if (!WritePhase(c, fill, strip.data(), stride, size.height))
        throw JpegEditError(c.message);
    return std::vector<std::uint8_t>(c.out, c.out + c.outSize);
}

namespace {

// The stored pixels turned by `turn` (an orientation's transform), which
// leaves them upright: lossless where the blocks allow, else decoded, turned
// and re-encoded.
EditedJpeg TurnAsShown(std::span<const std::uint8_t> jpeg, formats::Orientation turn, Lossless lossless)
{
    EditedJpeg result;
    result.upright = true;
    if (lossless == Lossless::WhereBlocksAllow) {
        if (auto bytes = LosslessOperation(jpeg, OperationOf(turn))) {
            if (const auto size = formats::JpegNaturalSize(*bytes)) {
                result.bytes = std::move(*bytes);
                result.size = {size->width, size->height};
                result.lossless = true;
                return result;
            }
        }
    }
    const formats::Bitmap bitmap = Turned(DecodeBitmap(jpeg), turn);
    const RgbView view{bitmap.row(0), bitmap.stride(), bitmap.width(), bitmap.height()};
    result.bytes = EncodeJpeg(view);
    result.size = {view.width, view.height};
    return result;
}

} // namespace

EditedJpeg TransformJpeg(std::span<const std::uint8_t> jpeg, TransformKind kind, std::uint32_t shrinkTo,
                         Lossless lossless, formats::Orientation shown)
{
    if (kind != TransformKind::Shrink && shown != formats::Orientation::TopLeft)
        return TurnAsShown(jpeg, Combined(shown, kind), lossless);
    EditedJpeg result;
    if (lossless == Lossless::WhereBlocksAllow) {
        if (auto bytes = LosslessTransform(jpeg, kind)) {
            const auto size = formats::JpegNaturalSize(*bytes);
            if (size) {
                result.bytes = std::move(*bytes);
                result.size = {size->width, size->height};
                result.lossless = true;
                return result;
            }
        }
    }
    const RgbImage source = DecodeFullSize(jpeg);
    // Turned as the encoder takes the rows: no second full-size picture.
    const TransformRows rows(source.view(), kind, shrinkTo);
    result.bytes = EncodeJpeg(rows.size(), [&rows](std::uint32_t first, std::uint32_t count, std::uint8_t* out,
                                                   std::size_t stride) { rows.Fill(first, count, out, stride); });
    result.size = rows.size();
    return result;
}

} // namespace telvarin::editing
