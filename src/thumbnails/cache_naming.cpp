#include "thumbnails/cache_naming.h"

#include <QCryptographicHash>

#include "platform/native_path.h"

namespace telvarin::thumbnails {

int Pixels(ThumbnailSize size)
{
    switch (size) {
    case ThumbnailSize::Normal: return 128;
    case ThumbnailSize::Large: return 256;
    case ThumbnailSize::XLarge: return 512;
    }
    return 128;
}

const char* FolderName(ThumbnailSize size)
{
    switch (size) {
    case ThumbnailSize::Normal: return "normal";
    case ThumbnailSize::Large: return "large";
    case ThumbnailSize::XLarge: return "x-large";
    }
    return "normal";
}

ThumbnailSize SizeFor(int pixels)
{
    for (ThumbnailSize s : kAllSizes)
        if (pixels <= Pixels(s)) return s;
    return ThumbnailSize::XLarge;
}

namespace {

// The bytes a path keeps as they are in a file URI. Everything else, bytes
// from 0x80 up included, is escaped; the set is the one GLib leaves alone in
// paths, so the MD5 names agree with the desktop's.
bool keptInPath(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
    case '/': case '&': case '=': case ':': case '@': case '+': case '$': case ',':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray FileUri(QByteArrayView absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInPath(c)) {
            uri.append(ch);
        } else {
            uri.append('%');
            uri.append(kHex[c >> 4]);
            uri.append(kHex[c & 0x0F]);
        }
    }
    return uri;
}

QString EntryName(QByteArrayView uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString DefaultCacheRoot()
{
    // A relative value is no valid base folder and is ignored, as the base
    // folder convention says.
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (base.startsWith('/')) {
        while (base.endsWith('/')) base.chop(1);
        return platform::decodePath(base) + QStringLiteral("/thumbnails");
    }
    base = qgetenv("HOME");
    while (base.endsWith('/')) base.chop(1);
    return platform::decodePath(base) + QStringLiteral("/.cache/thumbnails");
}

} // namespace telvarin::thumbnails
