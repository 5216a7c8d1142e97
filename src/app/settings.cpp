#include "app/settings.h"

#include <limits>
#include <string>
#include <vector>

#include "text/comma_text.h"

namespace telvarin {
namespace {

constexpr char kDefaultIgnoredExtensions[] = ".MP3, .DAT";

QString placementKey(const char* name, int monitorCount) {
    return QString::fromLatin1(name) + QLatin1Char('.') + QString::number(monitorCount);
}

int readInt(const platform::ValueStore& s, const QString& key, int def) {
    const auto v = s.read(key);
    if (!v) return def;
    return parseStoredInteger(*v).value_or(def);
}

bool readBool(const platform::ValueStore& s, const QString& key, bool def) {
    return readInt(s, key, def ? 1 : 0) != 0;
}

QString readText(const platform::ValueStore& s, const QString& key, const QString& def) {
    return s.read(key).value_or(def);
}

QString boolText(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QStringList fromCommaText(const QString& text) {
    QStringList out;
    for (const std::string& e : text::splitCommaText(text.toStdString())) out << QString::fromStdString(e);
    return out;
}

QString toCommaText(const QStringList& list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(list.size()));
    for (const QString& e : list) entries.push_back(e.toStdString());
    return QString::fromStdString(text::joinCommaText(entries));
}

} // namespace

std::optional<int> parseStoredInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

QString askUpgradeKey(const QString& programVersion) {
    return QStringLiteral("ASK_UPGRADE") + programVersion;
}

QString WithTrailingBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

QString CopyButtonHint(bool copyMode, const QString& folderDefault) {
    return (copyMode ? QStringLiteral("Copiar a ") : QStringLiteral("Mover a ")) + folderDefault;
}

LoadedSettings LoadSettings(const platform::ValueStore& s, ViewerState& st, const SettingsContext& ctx) {
    LoadedSettings out;
    const int n = st.monitorCount;
    WindowPlacement& p = out.placement;
    p.top = readInt(s, placementKey("Top", n), kDesignTop);
    p.left = readInt(s, placementKey("Left", n), kDesignLeft);
    p.height = readInt(s, placementKey("Height", n), kDesignClientHeight);
    p.width = readInt(s, placementKey("Width", n), kDesignClientWidth);
    p.splitterWidth = readInt(s, placementKey("SplitterWidth", n), kDesignSplitterWidth);

    st.folderDefault = readText(s, QStringLiteral("FolderDefault"), ctx.homeFolder);

    // Keep the window reachable on the primary screen.
    if (p.top > ctx.primaryScreen.height() - kReachableMargin) p.top = kReachableFallback;
    if (p.left > ctx.primaryScreen.width() - kReachableMargin) p.left = kReachableFallback;

    st.bookMarksList = readText(s, QStringLiteral("BookMarksList"), QString());
    st.autoHide = readBool(s, QStringLiteral("AutoHide"), false);
    st.autoAjustar = readBool(s, QStringLiteral("AutoAjustar"), true);
    st.continueNextFolder = readBool(s, QStringLiteral("ContinueNextFolder"), true);
    st.smartOrder = readBool(s, QStringLiteral("SmartOrder"), false);
    st.copyMode = readBool(s, QStringLiteral("CopyMode"), true);
    st.ignoredExtensions = fromCommaText(
        readText(s, QStringLiteral("IgnorateFileEXT"), QString::fromLatin1(kDefaultIgnoredExtensions)));
    out.modeVexingCursor = readBool(s, QStringLiteral("ModeVexingCursor"), true);
    out.exifInPicture = readBool(s, QStringLiteral("EXIFinPicture"), true);
    st.shrinkToMySize = readInt(s, QStringLiteral("ShrinkToMySize"), 640);
    st.askInstall = readBool(s, QStringLiteral("ASK_INSTALL"), true);
    st.askUpgrade = readBool(s, askUpgradeKey(ctx.programVersion), true);
    st.joinFolder1 = WithTrailingBackslash(readText(s, QStringLiteral("JoinFolder1"), QString()));
    st.joinFolder2 = WithTrailingBackslash(readText(s, QStringLiteral("JoinFolder2"), QString()));

    out.startTarget = readText(s, QStringLiteral("File"), ctx.programPath);
    return out;
}

void SaveSettings(platform::ValueStore& s, const ViewerState& st, const WindowSnapshot& w,
                  const QString& programVersion) {
    const int n = st.monitorCount;
    s.write(placementKey("Top", n), QString::number(w.placement.top));
    s.write(placementKey("Left", n), QString::number(w.placement.left));
    s.write(placementKey("Height", n), QString::number(w.placement.height));
    s.write(placementKey("Width", n), QString::number(w.placement.width));
    s.write(placementKey("SplitterWidth", n), QString::number(w.placement.splitterWidth));
    s.write(QStringLiteral("Path"), st.currentFolder);
    s.write(QStringLiteral("AutoHide"), boolText(st.autoHide));
    s.write(QStringLiteral("AutoAjustar"), boolText(st.autoAjustar));
    s.write(QStringLiteral("ContinueNextFolder"), boolText(st.continueNextFolder));
    s.write(QStringLiteral("SmartOrder"), boolText(st.smartOrder));
    s.write(QStringLiteral("FolderDefault"), st.folderDefault);
    s.write(QStringLiteral("BookMarksList"), st.bookMarksList);
    // A file that is only being visited never replaces the remembered position.
    if (!st.visiting && w.selectedName) s.write(QStringLiteral("File"), st.currentFolder + *w.selectedName);
    else if (!st.returnPath.isEmpty()) s.write(QStringLiteral("File"), st.returnPath);
    s.write(QStringLiteral("CopyMode"), boolText(st.copyMode));
    s.write(QStringLiteral("ModeVexingCursor"), boolText(w.modeVexingCursor));
    s.write(QStringLiteral("EXIFinPicture"), boolText(w.exifInPicture));
    s.write(QStringLiteral("ShrinkToMySize"), QString::number(st.shrinkToMySize));
    s.write(QStringLiteral("IgnorateFileEXT"), toCommaText(st.ignoredExtensions));
    s.write(QStringLiteral("ASK_INSTALL"), boolText(st.askInstall));
    s.write(askUpgradeKey(programVersion), boolText(st.askUpgrade));
    s.write(QStringLiteral("JoinFolder1"), st.joinFolder1);
    s.write(QStringLiteral("JoinFolder2"), st.joinFolder2);
}

} // namespace telvarin
