#pragma once
// Pictures made in the tests: JPEGs with and without the small JPEG a camera
// embeds in its EXIF block (IFD1), as real camera files carry it.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>

namespace telvarin::thumbnails::test {

inline QByteArray jpegBytes(const QImage& image, int quality = 85)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A picture in two colours: the top half `top`, the bottom half `bottom`, so
// that a test sees which way it was turned.
inline QImage twoColours(QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(bottom);
    QPainter p(&image);
    p.fillRect(0, 0, size.width(), size.height() / 2, top);
    return image;
}

// `picture` drawn into a `box` with black bars, as cameras fit a 3:2 photo
// into a 160 x 120 thumbnail.
inline QImage letterboxed(const QImage& picture, QSize box)
{
    QImage out(box, QImage::Format_RGB32);
    out.fill(Qt::black);
    const QSize fitted = picture.size().scaled(box, Qt::KeepAspectRatio);
    QPainter p(&out);
    p.drawImage(QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted),
                picture);
    return out;
}

// JPEG data with an EXIF segment right after its start: IFD0 holds the
// Orientation tag, IFD1 the JPEG `thumbnail` (little-endian TIFF layout).
inline QByteArray withExifThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail, std::uint16_t orientation = 1)
{
    QByteArray tiff;
    auto u16 = [&tiff](std::uint32_t v) {
        tiff.append(char(v & 0xFF));
        tiff.append(char((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    tiff.append("II*\0", 4);
    u32(8);
    u16(1);  // IFD0 at 8: one entry, then the offset of IFD1 (8 + 2 + 12 + 4)
    entry(0x0112, 3, orientation);
    u32(26);
    u16(3);  // IFD1 at 26: three entries; the thumbnail follows at 26 + 2 + 36 + 4
    entry(0x0103, 3, 6);
    entry(0x0201, 4, 68);
    entry(0x0202, 4, std::uint32_t(thumbnail.size()));
    u32(0);
    tiff.append(thumbnail);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Every file below `folder`, hidden ones included, depth first.
inline QStringList filesUnder(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (i.isDir()) out += filesUnder(i.filePath());
        else out << i.filePath();
    }
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace telvarin::thumbnails::test
