#include "editing/jpeg_edit.h"

#include <turbojpeg.h>

#include <climits>
#include <memory>
#include <string>

#include "formats/jpeg.h"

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

int OperationOf(TransformKind kind)
{
    switch (kind) {
    case TransformKind::RotateLeft: return TJXOP_ROT270;
    case TransformKind::RotateRight: return TJXOP_ROT90;
    case TransformKind::Rotate180: return TJXOP_ROT180;
    case TransformKind::FlipHorizontal: return TJXOP_HFLIP;
    case TransformKind::FlipVertical: return TJXOP_VFLIP;
    case TransformKind::Shrink: break;
    }
    return -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> LosslessTransform(std::span<const std::uint8_t> jpeg, TransformKind kind)
{
    const int op = OperationOf(kind);
    if (op < 0 || jpeg.empty() || jpeg.size() > ULONG_MAX) return std::nullopt;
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

RgbImage DecodeFullSize(std::span<const std::uint8_t> jpeg)
{
    formats::TJPEGGraphic reader;
    try {
        reader.LoadFromMemory(jpeg);
    } catch (const std::exception& e) {
        throw JpegEditError(e.what());
    }
    formats::Bitmap bitmap = reader.TakeBitmap();
    if (bitmap.empty() || bitmap.format() != formats::PixelFormat::Rgb24) throw JpegEditError("nothing decoded");
    // The decoder's rows are packed as RgbImage's are: its buffer is taken whole.
    return RgbImage(bitmap.width(), bitmap.height(), std::move(bitmap.pixels()));
}

std::vector<std::uint8_t> EncodeJpeg(const RgbView& pixels, int quality)
{
    if (pixels.width > INT_MAX / 3 || pixels.height > INT_MAX || pixels.stride > INT_MAX)
        throw PictureTooLarge("picture too large to encode");
    Handle h(tjInitCompress());
    if (!h) throw JpegEditError("cannot start the JPEG encoder");
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjCompress2(h.get(), pixels.data, static_cast<int>(pixels.width), static_cast<int>(pixels.stride),
                               static_cast<int>(pixels.height), TJPF_RGB, &out, &outSize, TJSAMP_420, quality, 0);
    TjBuffer owned(out);
    if (rc != 0 || out == nullptr) throw JpegEditError(std::string("JPEG encoding failed: ") + tjGetErrorStr2(h.get()));
    return std::vector<std::uint8_t>(out, out + outSize);
}

EditedJpeg TransformJpeg(std::span<const std::uint8_t> jpeg, TransformKind kind, std::uint32_t shrinkTo,
                         Lossless lossless)
{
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
    const RgbImage target = Transform(source.view(), kind, shrinkTo);
    result.bytes = EncodeJpeg(target.view());
    result.size = {target.width(), target.height()};
    return result;
}

} // namespace telvarin::editing
