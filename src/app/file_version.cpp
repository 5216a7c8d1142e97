#include "app/file_version.h"

#include <array>
#include <cstring>

#include <QFile>

namespace telvarin {
namespace {

// The marker is kept here only in a scrambled form and unscrambled at run
// time; otherwise the scanner's own copy would be found in every program file
// that contains the scanner, ahead of the real record.
constexpr unsigned char kScramble = 0x5A;
constexpr size_t kMarkerSize = 18;

constexpr std::array<unsigned char, kMarkerSize> scrambled(const char (&plain)[kMarkerSize + 1]) {
    std::array<unsigned char, kMarkerSize> out{};
    for (size_t i = 0; i < kMarkerSize; ++i) out[i] = static_cast<unsigned char>(plain[i]) ^ kScramble;
    return out;
}

constexpr auto kMarkerScrambled = scrambled("\x01TVR-VERSION-REC\x02\x03");

QByteArray marker() {
    QByteArray m(static_cast<qsizetype>(kMarkerSize), '\0');
    for (size_t i = 0; i < kMarkerSize; ++i) m[static_cast<qsizetype>(i)] = static_cast<char>(kMarkerScrambled[i] ^ kScramble);
    return m;
}

// Longest record read after a marker.
constexpr qsizetype kMaxRecordBytes = 4096;
constexpr qsizetype kChunkBytes = 1 << 20;

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Parses the pairs after a marker; nullopt-like empty + found=false when the
// bytes are no well-formed record.
bool fieldOf(const QByteArray& rec, const QByteArray& field, QByteArray* value) {
    qsizetype i = 0;
    while (i < rec.size()) {
        const qsizetype nameEnd = rec.indexOf('\0', i);
        if (nameEnd < 0) return false;
        if (nameEnd == i) return false;  // the empty name ends the record
        const QByteArray name = rec.mid(i, nameEnd - i);
        const qsizetype valueEnd = rec.indexOf('\0', nameEnd + 1);
        if (valueEnd < 0) return false;
        if (sameName(name, field)) {
            *value = rec.mid(nameEnd + 1, valueEnd - nameEnd - 1);
            return true;
        }
        i = valueEnd + 1;
    }
    return false;
}

} // namespace

QByteArray versionRecordBytes(const std::vector<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArray out = marker();
    for (const auto& [name, value] : fields) {
        out += name;
        out += '\0';
        out += value;
        out += '\0';
    }
    out += '\0';
    return out;
}

QString FileVersionString(const QString& path, const QString& field) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray m = marker();
    const QByteArray wanted = field.toUtf8();
    // Scan in chunks; the tail of each chunk is carried over so that a marker
    // split between two chunks is still found.
    QByteArray window;
    qsizetype windowStart = 0;  // file offset of window[0]
    while (true) {
        const QByteArray chunk = f.read(kChunkBytes);
        if (chunk.isEmpty() && window.size() < m.size()) return {};
        window += chunk;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = window.indexOf(m, from);
            if (at < 0) break;
            QByteArray rec = window.mid(at + m.size(), kMaxRecordBytes);
            if (rec.size() < kMaxRecordBytes && !chunk.isEmpty()) {
                // The record may continue in the next chunk.
                const qint64 pos = f.pos();
                f.seek(windowStart + at + m.size());
                rec = f.read(kMaxRecordBytes);
                f.seek(pos);
            }
            QByteArray value;
            if (fieldOf(rec, wanted, &value)) return QString::fromUtf8(value);
            from = at + 1;
        }
        if (chunk.isEmpty()) return {};
        const qsizetype keep = m.size() - 1;
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

} // namespace telvarin
