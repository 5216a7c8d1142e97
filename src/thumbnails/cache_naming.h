#pragma once
// Names in the desktop's shared thumbnail cache (the freedesktop thumbnail
// convention that file managers and viewers share): where the cache lives,
// its size folders, and the file name of a picture's entry, which is the MD5
// of the picture's file URI.
//
// The URI must be spelled exactly as the desktop's own tools spell it, or the
// MD5 differs and the entry is never shared: "file://" followed by the
// absolute path's bytes, each byte outside A-Z a-z 0-9 and - _ . ! ~ * ' ( )
// / & = : @ + $ , written as "%" and two upper-case hex digits (GLib's
// g_filename_to_uri). A name that is not UTF-8 keeps its own bytes
// ("caf\xE9.jpg" is ".../caf%E9.jpg").
//
// Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace telvarin::thumbnails {

// The size folders, smallest first. A thumbnail fits a square of Pixels().
enum class ThumbnailSize { Normal, Large, XLarge };

inline constexpr ThumbnailSize kAllSizes[] = {ThumbnailSize::Normal, ThumbnailSize::Large, ThumbnailSize::XLarge};

// 128, 256 or 512.
int Pixels(ThumbnailSize size);
// "normal", "large" or "x-large".
const char* FolderName(ThumbnailSize size);
// The smallest size whose square holds `pixels` on a side; XLarge above 512.
ThumbnailSize SizeFor(int pixels);

// The file URI of an absolute path given as its bytes (encodePath).
QByteArray FileUri(QByteArrayView absolutePath);

// The entry's file name: the MD5 of the URI in lower-case hex, then ".png".
QString EntryName(QByteArrayView uri);

// The cache folder: $XDG_CACHE_HOME/thumbnails when that variable holds an
// absolute path, else $HOME/.cache/thumbnails. No trailing "/".
QString DefaultCacheRoot();

} // namespace telvarin::thumbnails
