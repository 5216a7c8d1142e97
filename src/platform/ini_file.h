#pragma once
// The per-user settings file: "Telvarin.ini" in the configuration folder
// ($XDG_CONFIG_HOME, default ~/.config), one section of named text values.
//
// Values are stored as the program wrote them: no quoting and no escaping
// added, except for the three characters a line of the file cannot hold as
// such: a line feed is written "\n", a carriage return "\r" and a backslash
// "\\". Reading undoes exactly that; a backslash before any other character is
// kept as it stands, so hand-written values read as typed. Bytes that are not
// UTF-8 (a path written in Windows-1252) are kept as bytes (native_path.h).
//
// Key names are compared without regard to the case of a to z (as the store
// on the original platform did); the first occurrence of a key is the one
// read and written, spelled as it was found. The file belongs to the user:
// saving rewrites only the lines of values that changed and adds new keys at
// the end of the section; comments, blank lines, other sections, lines it
// cannot parse and their line endings stay byte for byte.
//
// Thread: the user-interface thread.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace telvarin::platform {

// What the settings logic needs of a store: read a named text value, telling a
// missing value from an empty one, and write one.
class ValueStore {
public:
    virtual ~ValueStore() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& value) = 0;
};

// A settings file larger than this is not read (it is not ours, or damaged),
// and a save that would make one larger is refused.
inline constexpr qint64 kMaxIniFileBytes = 16 * 1024 * 1024;
// Keys and section headers parsed at most; lines past them are kept as they
// stand, unread. Far more than the store ever writes, and a bound on memory.
inline constexpr int kMaxParsedLines = 65536;

class IniFile : public ValueStore {
public:
    IniFile(QString path, QString section);

    // The settings file's path: GenericConfigLocation + "/Telvarin.ini".
    static QString defaultPath();

    // Reads the file. A missing file is an empty store (true); one that is
    // not a regular file (a FIFO, a device, a folder, a link to one), is
    // unreadable or oversized gives false and an empty store. Memory stays
    // within a small multiple of the file's size whatever its lines.
    bool load(QString* error = nullptr);

    // The store as these bytes would give it, without a file (the codec's
    // tests and fuzz target).
    void loadFromBytes(const QByteArray& bytes);
    // The file's bytes as save() would write them: what was read, byte for
    // byte, with the values written since.
    QByteArray serialized();

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;

    // Writes the whole file crash-safely: a new file beside it (mode 0600 for a
    // new store, the old mode otherwise), flushed, then renamed over it. The
    // folder is created when missing. A file larger than kMaxIniFileBytes,
    // which load() would refuse, is not written. On failure the file on disk
    // is unchanged.
    bool save(QString* error = nullptr);

    const QString& path() const { return path_; }

    // Codec of one value (exposed for tests).
    static QString escapeValue(const QString& value);
    static QString unescapeValue(const QString& stored);

private:
    void parse(const QByteArray& bytes);

    struct Line {
        // Other: a run of lines kept as they stand (endings inside raw).
        enum Kind { Other, Section, Value };
        Kind kind = Other;
        QByteArray raw;    // the line(s) as read, without the last ending; rebuilt when dirty
        QByteArray eol;    // "\n", "\r\n" or empty (last line without one)
        QString name;      // section name or key, as spelled in the file
        QString value;     // unescaped value
        bool dirty = false;
    };
    // Index of the first value line of `key` in our section, or -1.
    int findValue(const QString& key) const;
    // Whether line i lies in our section (after a header of its name).
    std::vector<bool> ourLines() const;

    QString path_;
    QString section_;
    std::vector<Line> lines_;
    QByteArray newline_ = "\n";  // ending for added lines: the file's own
};

} // namespace telvarin::platform
