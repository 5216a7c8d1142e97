#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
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
    QFile f(path_);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.size() > kMaxIniFileBytes) {
        if (error) *error = QStringLiteral("larger than %1 bytes").arg(kMaxIniFileBytes);
        return false;
    }
    const QByteArray bytes = f.readAll();
    qsizetype pos = 0;
    bool firstEnding = true;
    while (pos < bytes.size()) {
        Line line;
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) {
            line.raw = bytes.mid(pos);
            pos = bytes.size();
        } else {
            line.raw = bytes.mid(pos, end - pos);
            line.eol = "\n";
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.eol = "\r\n";
            }
            pos = end + 1;
            if (firstEnding) newline_ = line.eol;
            firstEnding = false;
        }
        const QByteArray t = trimmedBytes(line.raw);
        if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) {
            line.kind = Line::Other;
        } else if (t.startsWith('[') && t.endsWith(']')) {
            line.kind = Line::Section;
            line.name = decodePath(t.mid(1, t.size() - 2));
        } else if (const qsizetype eq = line.raw.indexOf('='); eq > 0 && !trimmedBytes(line.raw.left(eq)).isEmpty()) {
            line.kind = Line::Value;
            line.name = decodePath(trimmedBytes(line.raw.left(eq)));
            // The value is kept exactly, blanks included: values are text as written.
            line.value = unescapeValue(decodePath(line.raw.mid(eq + 1)));
        }
        lines_.push_back(std::move(line));
    }
    return true;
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
        if (!lines_.empty() && !trimmedBytes(lines_.back().raw).isEmpty()) {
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
