#include "platform/native_path.h"

#include <QUtf8StringView>

#include <string>
#include <string_view>

#include "text/cp1252.h"

namespace telvarin::platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF hold the bytes 0x80..0xFF

bool isEscape(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are invalid).
int validSequenceAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int len;
    char32_t cp, min;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (i + static_cast<std::size_t>(len) > s.size()) return 0;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

} // namespace

QString decodePath(QByteArrayView bytes) {
    if (QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8())
        return QString::fromUtf8(bytes);
    const std::string_view s(bytes.data(), static_cast<std::size_t>(bytes.size()));
    QString out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // Runs of valid text are decoded in one go.
        const std::size_t start = i;
        int len;
        while (i < s.size() && (len = validSequenceAt(s, i)) > 0) i += static_cast<std::size_t>(len);
        if (i > start) out += QString::fromUtf8(s.data() + start, static_cast<qsizetype>(i - start));
        if (i < s.size()) {
            out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(s[i])));
            ++i;
        }
    }
    return out;
}

QByteArray encodePath(QStringView path) {
    if (!hasEscapedBytes(path)) return path.toUtf8();
    QByteArray out;
    out.reserve(path.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (!isEscape(c)) continue;
        // A low surrogate right after a high one is half of a real pair.
        if (i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())) continue;
        out += path.mid(runStart, i - runStart).toUtf8();
        out += static_cast<char>(c - kEscapeBase);
        runStart = i + 1;
    }
    out += path.mid(runStart).toUtf8();
    return out;
}

QString displayText(QStringView path) {
    if (!hasEscapedBytes(path)) return path.toString();
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (isEscape(c) && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()))) {
            const char b = static_cast<char>(c - kEscapeBase);
            out += QString::fromStdString(text::fromCp1252(std::string_view(&b, 1)));
        } else {
            out += path[i];
        }
    }
    return out;
}

bool hasEscapedBytes(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscape(path[i].unicode()) && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())))
            return true;
    return false;
}

} // namespace telvarin::platform
