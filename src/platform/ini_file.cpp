#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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

IniFile::Section* IniFile::find(const QString& name) {
    for (auto& s : sections_)
        if (sameKey(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& name) const {
    for (const auto& s : sections_)
        if (sameKey(s.name, name)) return &s;
    return nullptr;
}

bool IniFile::load(QString* error) {
    sections_.clear();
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
    const QString text = QString::fromUtf8(f.readAll());
    Section* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).toString();
            current = find(name);
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !current) continue;
        const QString key = line.left(eq).trimmed().toString();
        // The value is kept exactly, blanks included: values are text as written.
        const QString value = unescapeValue(line.mid(eq + 1).toString());
        bool seen = false;
        for (auto& kv : current->values)
            if (sameKey(kv.first, key)) { seen = true; break; }
        if (!seen) current->values.emplace_back(key, value);  // the first occurrence wins
    }
    return true;
}

std::optional<QString> IniFile::read(const QString& key) const {
    if (const Section* s = find(section_))
        for (const auto& kv : s->values)
            if (sameKey(kv.first, key)) return kv.second;
    return std::nullopt;
}

void IniFile::write(const QString& key, const QString& value) {
    Section* s = find(section_);
    if (!s) {
        sections_.push_back({section_, {}});
        s = &sections_.back();
    }
    for (auto& kv : s->values)
        if (sameKey(kv.first, key)) {
            kv.second = value;
            return;
        }
    s->values.emplace_back(key, value);
}

bool IniFile::save(QString* error) {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = QStringLiteral("cannot create %1").arg(info.absolutePath());
        return false;
    }
    QString text;
    for (const auto& s : sections_) {
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const auto& kv : s.values) text += kv.first + u'=' + escapeValue(kv.second) + u'\n';
        text += u'\n';
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Bookmarks and paths are private: a new store is readable by its owner only.
    if (!info.exists()) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace telvarin::platform
