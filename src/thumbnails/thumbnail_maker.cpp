#include "thumbnails/thumbnail_maker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <memory>
#include <vector>

#include "crypto/container.h"
#include "formats/decode.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "formats/registry.h"
#include "metadata/exif_thumbnail.h"
#include "platform/native_path.h"
#include "thumbnails/thumbnail_cache.h"

namespace telvarin::thumbnails {
namespace {

using Status = MadeThumbnail::Status;
using Source = MadeThumbnail::Source;

// A black bar's pixels stay at or below this level on every channel (a bar
// that went through JPEG is not quite black).
constexpr int kBarLevel = 40;

// The decoded pixels as a QImage of their own (RGBA when the bitmap has alpha).
QImage imageOf(const formats::Bitmap& bitmap)
{
    if (bitmap.empty()) return {};
    const bool alpha = bitmap.format() == formats::PixelFormat::Rgba32;
    QImage image(static_cast<int>(bitmap.width()), static_cast<int>(bitmap.height()),
                 alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) return {};
    for (uint32_t y = 0; y < bitmap.height(); ++y) {
        if (alpha) std::memcpy(image.scanLine(static_cast<int>(y)), bitmap.row(y), std::size_t(bitmap.width()) * 4);
        else bitmap.RowToRgb24(y, image.scanLine(static_cast<int>(y)));
    }
    return image;
}

// The thumbnail as it is drawn: fitted to `size`, in the formats the screen
// draws without converting.
QImage finished(const QImage& image, QSize size)
{
    const QImage scaled = image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

bool darkRows(const QImage& image, int from, int to)
{
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > kBarLevel || qGreen(c) > kBarLevel || qBlue(c) > kBarLevel) return false;
        }
    return true;
}

bool darkColumns(const QImage& image, int from, int to)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > kBarLevel || qGreen(c) > kBarLevel || qBlue(c) > kBarLevel) return false;
        }
    return true;
}

// Reads at most `count` bytes from the start of the file.
std::vector<std::uint8_t> readHead(const std::string& path, std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return bytes;
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

formats::DecodeRequest requestFor(const MakerContext& context)
{
    formats::DecodeRequest request;
    if (context.colour) request.colour = context.colour;
    request.cancelled = context.cancelled;
    return request;
}

// The embedded EXIF thumbnail of JPEG data whose first bytes are `head`, when
// it is large enough for `side`. A damaged one is passed over: the picture
// itself is decoded then.
bool fromEmbedded(std::span<const std::uint8_t> head, int side, const MakerContext& context, MadeThumbnail& out)
{
    const metadata::JpegHead jpeg = metadata::ReadJpegHead(head);
    if (jpeg.width == 0 || jpeg.height == 0 || jpeg.tiff.empty()) return false;
    const auto embedded = metadata::FindExifThumbnail(jpeg.tiff);
    if (!embedded) return false;
    const formats::Orientation orientation = formats::OrientationFromTag(embedded->orientation);
    const QSize shown = formats::SwapsSides(orientation) ? QSize(int(jpeg.height), int(jpeg.width))
                                                         : QSize(int(jpeg.width), int(jpeg.height));
    const QSize needed = FittedSize(shown, side);

    formats::DecodeRequest request = requestFor(context);
    // The small picture carries no tag of its own: the big one's is applied.
    request.applyOrientation = false;
    QImage upright;
    try {
        formats::DecodedPicture picture = formats::DecodePicture(
            formats::DecodeSource{{}, "jpg",
                                  std::make_shared<const std::vector<std::uint8_t>>(embedded->jpeg.begin(), embedded->jpeg.end())},
            request);
        formats::AllocationBudget budget(request.limits, picture.format);
        budget.Reserve(picture.bitmap.pixels().size());
        upright = imageOf(formats::Orient(std::move(picture.bitmap), orientation, budget));
    } catch (const formats::EDecodeCancelled&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    const auto area = UsableArea(upright, shown, needed);
    if (!area) return false;
    out.image = finished(upright.copy(*area), needed);
    out.natural = shown;
    out.source = Source::Embedded;
    out.status = Status::Ok;
    return true;
}

// Decodes the picture with a target of the thumbnail's size.
void fromDecode(const formats::DecodeSource& source, int side, const MakerContext& context, MadeThumbnail& out)
{
    formats::DecodeRequest request = requestFor(context);
    request.target = [side](formats::PictureSize shown) {
        const QSize fitted = FittedSize(QSize(int(shown.width), int(shown.height)), side);
        return formats::PictureSize{uint32_t(fitted.width()), uint32_t(fitted.height())};
    };
    formats::DecodedPicture picture = formats::DecodePicture(source, request);
    const QImage image = imageOf(picture.bitmap);
    if (image.isNull()) throw std::runtime_error("nothing decoded");
    out.natural = QSize(int(picture.shown.width), int(picture.shown.height));
    out.image = finished(image, FittedSize(out.natural, side));
    out.source = Source::Decoded;
    out.status = Status::Ok;
}

bool isJpeg(const std::string& extension)
{
    const formats::TExtensionEntry* entry = formats::FileFormatList().FindExtension(extension);
    return entry != nullptr && entry->readerClass == &formats::kJPEGClass;
}

// An encrypted file: deciphered in memory, never anything on disk.
MadeThumbnail encrypted(const ThumbnailJob& job, const std::string& path, const MakerContext& context)
{
    MadeThumbnail out;
    if (job.password.empty()) {
        out.status = Status::Locked;
        return out;
    }
    crypto::OpenResult opened = crypto::OpenContainer(path, job.password);
    if (!opened.checksumMatched) {
        out.status = Status::Locked;
        return out;
    }
    // As the viewer reads it: the format under the underscore, JPEG when no
    // reader knows that one.
    std::string extension = formats::ExtensionOf(crypto::PlainName(path));
    if (!formats::FileFormatList().FindExtension(extension)) extension = "jpg";
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(opened.plain));
    const int side = Pixels(job.size);
    if (isJpeg(extension) && fromEmbedded(*bytes, side, context, out)) return out;
    fromDecode(formats::DecodeSource{path, extension, bytes}, side, context, out);
    return out;
}

} // namespace

QSize FittedSize(QSize natural, int side)
{
    if (natural.isEmpty() || side <= 0) return {};
    const qint64 w = natural.width(), h = natural.height();
    if (w <= side && h <= side) return natural;
    if (w >= h) return QSize(side, int(std::max<qint64>(1, (h * side + w / 2) / w)));
    return QSize(int(std::max<qint64>(1, (w * side + h / 2) / h)), side);
}

std::optional<QRect> UsableArea(const QImage& embedded, QSize shown, QSize needed)
{
    if (embedded.isNull() || shown.isEmpty()) return std::nullopt;
    const qint64 ew = embedded.width(), eh = embedded.height();
    const qint64 W = shown.width(), H = shown.height();
    // The height the thumbnail's width calls for, and the width its height does.
    const qint64 wantH = (ew * H + W / 2) / W;
    const qint64 wantW = (eh * W + H / 2) / H;
    QRect area(0, 0, int(ew), int(eh));
    if (std::abs(eh - wantH) <= 1 || std::abs(ew - wantW) <= 1) {
        // Same proportions: all of it.
    } else if (eh > wantH) {
        // Bars above and below; their rows next to the picture may blend.
        const int top = int((eh - wantH) / 2);
        const int bottom = int(top + wantH);
        if (!darkRows(embedded, 0, std::max(0, top - 1)) || !darkRows(embedded, std::min(int(eh), bottom + 1), int(eh)))
            return std::nullopt;
        // One row more at each edge: the rows next to a bar are blended with it.
        area = QRect(0, top + 1, int(ew), int(wantH) - 2);
    } else {
        const int left = int((ew - wantW) / 2);
        const int right = int(left + wantW);
        if (!darkColumns(embedded, 0, std::max(0, left - 1)) ||
            !darkColumns(embedded, std::min(int(ew), right + 1), int(ew)))
            return std::nullopt;
        area = QRect(left + 1, 0, int(wantW) - 2, int(eh));
    }
    if (area.width() < needed.width() || area.height() < needed.height()) return std::nullopt;
    return area;
}

MadeThumbnail MakeThumbnail(const ThumbnailJob& job, const MakerContext& context)
{
    const std::string path = platform::encodePath(job.path).toStdString();
    const int side = Pixels(job.size);
    const bool isEncrypted = crypto::IsEncryptedName(std::string_view(path).substr(path.rfind('/') + 1));
    const std::optional<FileState> state = isEncrypted ? std::nullopt : StateOf(job.path);
    const ThumbnailCache* cache = context.cache;
    MadeThumbnail out;
    try {
        if (isEncrypted) return encrypted(job, path, context);
        const std::string extension = formats::ExtensionOf(path);
        if (!formats::FileFormatList().FindExtension(extension)) {
            out.status = Status::NotAPicture;
            return out;
        }
        if (!state) return out;  // Failed: not a readable file
        if (cache) {
            if (std::optional<QImage> cached = cache->Find(job.path, *state, job.size)) {
                out.image = finished(*cached, FittedSize(cached->size(), side));
                out.source = Source::Cache;
                out.status = Status::Ok;
                return out;
            }
            if (cache->HasFailure(job.path, *state)) return out;
        }
        if (!isJpeg(extension) || !fromEmbedded(readHead(path, kJpegHeadBytes), side, context, out))
            fromDecode(formats::DecodeSource{path, extension, nullptr}, side, context, out);
        if (cache && cache->MayWrite(job.path)) cache->Store(job.path, *state, job.size, out.image, out.natural);
        return out;
    } catch (const std::exception&) {
        const bool cancelled = context.cancelled && context.cancelled();
        out = MadeThumbnail{};
        out.status = cancelled ? Status::Cancelled : Status::Failed;
        // A file that decodes nowhere is not tried again at every visit.
        if (!cancelled && state && cache && cache->MayWrite(job.path)) cache->RecordFailure(job.path, *state);
        return out;
    }
}

} // namespace telvarin::thumbnails
