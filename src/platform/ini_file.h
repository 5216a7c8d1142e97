#pragma once
// The per-user settings file: "Telvarin.ini" in the configuration folder
// ($XDG_CONFIG_HOME, default ~/.config), one section of named text values.
//
// Values are stored as the program wrote them: no quoting and no escaping
// added, except for the three characters a line of the file cannot hold as
// such: a line feed is written "\n", a carriage return "\r" and a backslash
// "\\". Reading undoes exactly that; a backslash before any other character is
// kept as it stands, so hand-written values read as typed.
//
// Key names are compared without regard to the case of a to z (as the store
// on the original platform did); the first spelling met is kept. Lines of
// other sections and other keys are kept when the file is saved again.
//
// Thread: the user-interface thread.

#include <QString>

#include <optional>
#include <utility>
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

// A settings file larger than this is not read (it is not ours, or damaged).
inline constexpr qint64 kMaxIniFileBytes = 16 * 1024 * 1024;

class IniFile : public ValueStore {
public:
    IniFile(QString path, QString section);

    // The settings file's path: GenericConfigLocation + "/Telvarin.ini".
    static QString defaultPath();

    // Reads the file. A missing file is an empty store (true); an unreadable
    // or oversized one gives false and an empty store.
    bool load(QString* error = nullptr);

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;

    // Writes the whole file crash-safely: a new file beside it (mode 0600 for a
    // new store, the old mode otherwise), flushed, then renamed over it. The
    // folder is created when missing. On failure the file on disk is unchanged.
    bool save(QString* error = nullptr);

    const QString& path() const { return path_; }

    // Codec of one value (exposed for tests).
    static QString escapeValue(const QString& value);
    static QString unescapeValue(const QString& stored);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> values;  // key, value (unescaped)
    };
    Section* find(const QString& name);
    const Section* find(const QString& name) const;

    QString path_;
    QString section_;
    std::vector<Section> sections_;
};

} // namespace telvarin::platform
