#include "platform/ini_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

bool sameKey(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x == y) continue;
        auto up = [](QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; };
        if (up(x) != up(y)) return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The last line of a run of kept lines.
QByteArray lastLineOf(const QByteArray& raw) {
    const qsizetype nl = raw.lastIndexOf('\n');
    return nl < 0 ? raw : raw.mid(nl + 1);
}

QByteArray trimmedBytes(QByteArray b) {
    qsizetype s = 0, e = b.size();
    while (s < e && isBlank(b[s])) ++s;
    while (e > s && isBlank(b[e - 1])) --e;
    return b.mid(s, e - s);
}

} // namespace

IniFile::IniFile(QString path, QString section) : path_(std::move(path)), section_(std::move(section)) {}

QString IniFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Telvarin.ini");
}

QString IniFile::escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') out += QStringLiteral("\\r");
        else out += c;
    }
    return out;
}

QString IniFile::unescapeValue(const QString& stored) {
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == u'\\' && i + 1 < stored.size()) {
            const QChar n = stored[i + 1];
            if (n == u'\\') { out += u'\\'; ++i; continue; }
            if (n == u'n') { out += u'\n'; ++i; continue; }
            if (n == u'r') { out += u'\r'; ++i; continue; }
        }
        out += c;
    }
    return out;
}

bool IniFile::load(QString* error) {
    lines_.clear();
    newline_ = "\n";
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Opened without waiting (a FIFO in its place would hold the start up for
    // good), then judged by what it is: only a regular file is read, and no
    // more of it than the limit, whatever its size said.
    const int fd = ::open(encodePath(path_).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    if (st.st_size > kMaxIniFileBytes) {
        ::close(fd);
        return fail(QStringLiteral("larger than %1 bytes").arg(kMaxIniFileBytes));
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > kMaxIniFileBytes) break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, kMaxIniFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return fail(why);
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    if (got > kMaxIniFileBytes) return fail(QStringLiteral("larger than %1 bytes").arg(kMaxIniFileBytes));
    bytes.truncate(got);
    parse(bytes);
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes) {
    lines_.clear();
    newline_ = "\n";
    parse(bytes);
}

QByteArray IniFile::serialized() {
    for (Line& line : lines_) {
        if (!line.dirty) continue;
        line.raw = encodePath(line.name) + '=' + encodePath(escapeValue(line.value));
        line.dirty = false;
    }
    QByteArray bytes;
    for (const Line& line : lines_) {
        bytes += line.raw;
        bytes += line.eol;
    }
    return bytes;
}

void IniFile::parse(const QByteArray& bytes) {
    // Lines this store never reads nor writes (comments, blank lines, other
    // sections, text it cannot parse) are kept together, byte for byte, as
    // one entry per run: memory follows the file's size, not its number of
    // lines. At most kMaxParsedLines keys and headers are parsed.
    int parsed = 0;
    bool ours = false;
    auto keep = [&](const QByteArray& raw, const QByteArray& eol) {
        if (!lines_.empty() && lines_.back().kind == Line::Other) {
            Line& run = lines_.back();
            run.raw += run.eol;
            run.raw += raw;
            run.eol = eol;
            return;
        }
        Line line;
        line.raw = raw;
        line.eol = eol;
        lines_.push_back(std::move(line));
    };
    qsizetype pos = 0;
    bool firstEnding = true;
    while (pos < bytes.size()) {
        QByteArray raw, eol;
        const qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) {
            raw = bytes.mid(pos);
            pos = bytes.size();
        } else {
            raw = bytes.mid(pos, end - pos);
            eol = "\n";
            if (raw.endsWith('\r')) {
                raw.chop(1);
                eol = "\r\n";
            }
            pos = end + 1;
            if (firstEnding) newline_ = eol;
            firstEnding = false;
        }
        const QByteArray t = parsed < kMaxParsedLines ? trimmedBytes(raw) : QByteArray();
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) {
            keep(raw, eol);
        } else if (t.startsWith('[') && t.endsWith(']')) {
            const QString name = decodePath(t.mid(1, t.size() - 2));
            const bool isOurs = sameKey(name, section_);
            // A header that leaves membership as it was (one foreign section
            // after another) changes nothing for this store.
            if (!isOurs && !ours) {
                keep(raw, eol);
                continue;
            }
            ours = isOurs;
            Line line;
            line.kind = Line::Section;
            line.raw = raw;
            line.eol = eol;
            line.name = name;
            lines_.push_back(std::move(line));
            ++parsed;
        } else if (const qsizetype eq = raw.indexOf('='); ours && eq > 0 && !trimmedBytes(raw.left(eq)).isEmpty()) {
            Line line;
            line.kind = Line::Value;
            line.raw = raw;
            line.eol = eol;
            line.name = decodePath(trimmedBytes(raw.left(eq)));
            // The value is kept exactly, blanks included: values are text as written.
            line.value = unescapeValue(decodePath(raw.mid(eq + 1)));
            lines_.push_back(std::move(line));
            ++parsed;
        } else {
            keep(raw, eol);
        }
    }
}

std::vector<bool> IniFile::ourLines() const {
    std::vector<bool> ours(lines_.size(), false);
    bool in = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section) in = sameKey(lines_[i].name, section_);
        ours[i] = in;
    }
    return ours;
}

int IniFile::findValue(const QString& key) const {
    const std::vector<bool> ours = ourLines();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (ours[i] && lines_[i].kind == Line::Value && sameKey(lines_[i].name, key)) return static_cast<int>(i);
    return -1;
}

std::optional<QString> IniFile::read(const QString& key) const {
    const int i = findValue(key);
    if (i < 0) return std::nullopt;
    return lines_[static_cast<std::size_t>(i)].value;
}

void IniFile::write(const QString& key, const QString& value) {
    if (const int i = findValue(key); i >= 0) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.value != value) {
            line.value = value;
            line.dirty = true;
        }
        return;
    }
    Line added;
    added.kind = Line::Value;
    added.name = key;
    added.value = value;
    added.dirty = true;
    added.eol = newline_;
    // After the last value of our (first) section, else right after its header.
    const std::vector<bool> ours = ourLines();
    int header = -1, lastValue = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && ours[i]) {
            if (header >= 0) break;
            header = static_cast<int>(i);
        } else if (header >= 0 && lines_[i].kind == Line::Section) {
            break;
        } else if (header >= 0 && lines_[i].kind == Line::Value) {
            lastValue = static_cast<int>(i);
        }
    }
    if (header < 0) {
        // A new section at the end, apart from what is above it.
        if (!lines_.empty() && lines_.back().eol.isEmpty()) lines_.back().eol = newline_;
        if (!lines_.empty() && !trimmedBytes(lastLineOf(lines_.back().raw)).isEmpty()) {
            Line blank;
            blank.eol = newline_;
            lines_.push_back(blank);
        }
        Line h;
        h.kind = Line::Section;
        h.name = section_;
        h.raw = '[' + encodePath(section_) + ']';
        h.eol = newline_;
        lines_.push_back(h);
        lines_.push_back(std::move(added));
        return;
    }
    const std::size_t at = static_cast<std::size_t>(lastValue >= 0 ? lastValue : header);
    if (lines_[at].eol.isEmpty()) lines_[at].eol = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(added));
}

bool IniFile::save(QString* error) {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = QStringLiteral("cannot create %1").arg(info.absolutePath());
        return false;
    }
    const QByteArray bytes = serialized();
    // What the loader would refuse is never written: the file on disk stays
    // as it was, readable.
    if (bytes.size() > kMaxIniFileBytes) {
        if (error) *error = QStringLiteral("the settings would be larger than %1 bytes").arg(kMaxIniFileBytes);
        return false;
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Bookmarks and paths are private: a new store is readable by its owner only.
    if (!info.exists()) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace telvarin::platform
