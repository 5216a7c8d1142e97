#include "viewer/picture_loader.h"

#include <sys/stat.h>

#include <exception>
#include <stdexcept>

#include "crypto/container.h"
#include "formats/decode.h"
#include "formats/errors.h"
#include "formats/registry.h"
#include "platform/native_path.h"

namespace telvarin::viewer {

QImage WrapBitmap(formats::Bitmap&& bitmap) {
    if (bitmap.empty()) return {};
    QImage::Format format = QImage::Format_Invalid;
    switch (bitmap.format()) {
    case formats::PixelFormat::Rgb24: format = QImage::Format_RGB888; break;
    case formats::PixelFormat::Rgba32: format = QImage::Format_RGBA8888; break;
    case formats::PixelFormat::Indexed8: format = QImage::Format_Indexed8; break;
    case formats::PixelFormat::None: return {};
    }
    auto* owned = new formats::Bitmap(std::move(bitmap));
    QImage image(owned->row(0), static_cast<int>(owned->width()), static_cast<int>(owned->height()),
                 static_cast<qsizetype>(owned->stride()), format,
                 [](void* p) { delete static_cast<formats::Bitmap*>(p); }, owned);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (const formats::PaletteEntry& e : owned->palette()) table << qRgba(e.r, e.g, e.b, e.a);
        while (table.size() < 256) table << qRgb(0, 0, 0);  // indices past the palette read as black
        image.setColorTable(table);
    }
    return image;
}

namespace {

// The format of the picture: the extension under an encrypted name's
// underscore ("photo.heic_" is a HEIF picture); an encrypted name whose plain
// extension no reader knows is read as JPEG, as encrypted pictures always were.
std::string formatOf(const std::string& path, bool encrypted) {
    if (!encrypted) return formats::ExtensionOf(path);
    const std::string ext = formats::ExtensionOf(crypto::PlainName(path));
    return formats::FileFormatList().FindExtension(ext) ? ext : std::string("jpg");
}

void decode(LoadedPicture& out, formats::DecodeSource source, const LoadRequest& request) {
    formats::DecodeRequest decodeRequest;
    if (request.target) {
        decodeRequest.target = [&request](formats::PictureSize shown) {
            const QSize drawn = request.target(QSize(int(shown.width), int(shown.height)));
            return drawn.isEmpty() ? formats::PictureSize{}
                                   : formats::PictureSize{uint32_t(drawn.width()), uint32_t(drawn.height())};
        };
    }
    decodeRequest.applyOrientation = request.look.applyOrientation;
    if (request.look.colour) decodeRequest.colour = request.look.colour;
    out.look = request.look;
    if (request.region.isValid()) {
        const QRect r = request.region;
        decodeRequest.region = {uint32_t(std::max(0, r.x())), uint32_t(std::max(0, r.y())), uint32_t(r.width()),
                                uint32_t(r.height())};
        decodeRequest.reduction = request.reduction;
        decodeRequest.seekIndex = request.seekIndex;
    }
    decodeRequest.cancelled = request.cancelled;
    if (request.maxDecodeBytes > 0) {
        decodeRequest.limits.maxTotal = std::min<std::uint64_t>(decodeRequest.limits.maxTotal, request.maxDecodeBytes);
        decodeRequest.limits.maxAllocation =
            std::min<std::uint64_t>(decodeRequest.limits.maxAllocation, request.maxDecodeBytes);
    }
    formats::DecodedPicture picture = formats::DecodePicture(source, decodeRequest);
    out.frameCount = picture.metadata.frameCount;
    if (out.frameCount > 1) {
        out.animation = picture.bytes;
        out.extension = source.extension;
    }
    out.natural = QSize(static_cast<int>(picture.shown.width), static_cast<int>(picture.shown.height));
    out.scale = picture.scale;
    if (request.region.isValid())
        out.region = QRect(int(picture.region.x), int(picture.region.y), int(picture.region.width),
                           int(picture.region.height));
    out.bytes = picture.bytes;
    if (picture.format == "JPEG") out.jpeg = std::move(picture.bytes);
    else if (!picture.metadata.exif.empty())
        out.exif = std::make_shared<const std::vector<uint8_t>>(std::move(picture.metadata.exif));
    out.image = WrapBitmap(std::move(picture.bitmap));
}

// What a decode's failure means to the user.
LoadFailure FailureOf(const std::exception& e) {
    if (dynamic_cast<const formats::EDecodeCancelled*>(&e)) return LoadFailure::Cancelled;
    if (dynamic_cast<const formats::EUnknownExtension*>(&e)) return LoadFailure::UnknownFormat;
    if (dynamic_cast<const formats::EPictureTooLarge*>(&e)) return LoadFailure::TooLarge;
    if (dynamic_cast<const formats::ECannotReadFile*>(&e) || dynamic_cast<const crypto::FileError*>(&e))
        return LoadFailure::Unreadable;
    return LoadFailure::Damaged;
}

} // namespace

FileStamp StampOf(const QString& path) {
    struct stat st {};
    if (::stat(platform::encodePath(path).constData(), &st) != 0) return {};
    FileStamp s;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = st.st_ino;
    return s;
}

bool LoadedPicture::covers(QSize drawn) const {
    if (!ok()) return false;
    return image.width() >= std::min(drawn.width(), natural.width()) &&
           image.height() >= std::min(drawn.height(), natural.height());
}

LoadedPicture LoadPicture(const LoadRequest& request) {
    LoadedPicture out;
    const std::string path = platform::encodePath(request.path).toStdString();
    try {
        if (request.cancelled && request.cancelled()) throw formats::EDecodeCancelled();
        out.stamp = StampOf(request.path);
        if (request.indexOnly) {
            if (!request.bytes) throw std::invalid_argument("an index is made of bytes in memory");
            out.seekIndex = formats::BuildSeekIndex(
                formats::DecodeSource{path, formatOf(path, request.encrypted), request.bytes}, request.cancelled);
            if (request.cancelled && request.cancelled()) throw formats::EDecodeCancelled();
            if (!out.seekIndex) throw std::runtime_error("no index for this picture");
            out.status = LoadedPicture::Status::Ok;
            out.failure = LoadFailure::None;
            return out;
        }
        if (request.encrypted && request.bytes) {
            // A part of a picture deciphered already (its bytes shared).
            decode(out, formats::DecodeSource{path, formatOf(path, true), request.bytes}, request);
        } else if (request.encrypted) {
            crypto::OpenResult r = crypto::OpenContainer(path, request.password);
            out.description = r.description;
            out.noDecrypt = r.noDecrypt;
            if (!r.checksumMatched) {
                out.status = LoadedPicture::Status::WrongPassword;
                out.failure = LoadFailure::WrongPassword;
                return out;
            }
            formats::DecodeSource source{path, formatOf(path, true),
                                         std::make_shared<const std::vector<uint8_t>>(std::move(r.plain))};
            decode(out, std::move(source), request);
        } else {
            decode(out, formats::DecodeSource{path, formatOf(path, false), request.bytes}, request);
        }
        if (out.image.isNull() || out.natural.isEmpty()) throw std::runtime_error("nothing decoded");
        out.status = LoadedPicture::Status::Ok;
        out.failure = LoadFailure::None;
    } catch (const std::exception& e) {
        out.status = LoadedPicture::Status::Failed;
        out.failure = FailureOf(e);
        out.image = QImage();
        out.error = QString::fromLocal8Bit(e.what());
    }
    return out;
}

} // namespace telvarin::viewer
