#include "viewer/picture_loader.h"

#include <sys/stat.h>

#include <exception>

#include "crypto/container.h"
#include "formats/jpeg.h"
#include "formats/registry.h"
#include "platform/native_path.h"

namespace telvarin::viewer {
namespace {

// The pixels of a bitmap as a QImage that owns the bitmap: no copy.
QImage wrap(formats::Bitmap&& bitmap) {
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

void decodeJpeg(LoadedPicture& out, std::vector<uint8_t>&& bytes, const LoadRequest& request) {
    const auto size = formats::JpegNaturalSize(bytes);
    if (!size) throw std::runtime_error("not a JPEG picture");
    out.natural = QSize(static_cast<int>(size->width), static_cast<int>(size->height));
    const QSize drawn = request.target ? request.target(out.natural) : QSize();
    out.scale = ScaleCovering(out.natural, drawn);
    formats::TJPEGGraphic reader;
    reader.SetScale(out.scale);
    reader.LoadFromMemory(bytes);
    out.jpeg = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    out.image = wrap(reader.TakeBitmap());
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

int ScaleCovering(QSize natural, QSize drawn) {
    if (drawn.isEmpty()) return 1;
    for (int d : {8, 4, 2}) {
        const qint64 w = (qint64(natural.width()) + d - 1) / d, h = (qint64(natural.height()) + d - 1) / d;
        if (w >= drawn.width() && h >= drawn.height()) return d;
    }
    return 1;
}

LoadedPicture LoadPicture(const LoadRequest& request) {
    LoadedPicture out;
    const std::string path = platform::encodePath(request.path).toStdString();
    try {
        out.stamp = StampOf(request.path);
        if (request.encrypted) {
            crypto::OpenResult r = crypto::OpenContainer(path, request.password);
            out.description = r.description;
            out.noDecrypt = r.noDecrypt;
            if (!r.checksumMatched) {
                out.status = LoadedPicture::Status::WrongPassword;
                return out;
            }
            // Whatever stands under the underscore, the plain bytes are read as JPEG.
            decodeJpeg(out, std::move(r.plain), request);
        } else {
            const std::string ext = formats::ExtensionOf(path);
            const formats::TExtensionEntry* entry = formats::FileFormatList().FindExtension(ext);
            if (entry && entry->readerClass == &formats::kJPEGClass) {
                decodeJpeg(out, formats::ReadWholeFile(path, formats::DefaultLimits().maxFileSize), request);
            } else {
                std::unique_ptr<formats::TGraphicExGraphic> reader = formats::LoadPicture(path);
                out.natural = QSize(static_cast<int>(reader->Width()), static_cast<int>(reader->Height()));
                out.image = wrap(reader->TakeBitmap());
            }
        }
        if (out.image.isNull() || out.natural.isEmpty()) throw std::runtime_error("nothing decoded");
        out.status = LoadedPicture::Status::Ok;
    } catch (const std::exception& e) {
        out.status = LoadedPicture::Status::Failed;
        out.image = QImage();
        out.error = QString::fromLocal8Bit(e.what());
    }
    return out;
}

} // namespace telvarin::viewer
