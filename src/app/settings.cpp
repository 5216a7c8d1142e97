#include "app/settings.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "browser/slideshow.h"
#include "platform/native_path.h"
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

// Comma text works on bytes; the values' own bytes pass through unchanged.
QStringList fromCommaText(const QString& text) {
    QStringList out;
    for (const std::string& e : text::splitCommaText(platform::encodePath(text).toStdString()))
        out << platform::decodePath(QByteArrayView(e.data(), static_cast<qsizetype>(e.size())));
    return out;
}

QString toCommaText(const QStringList& list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(list.size()));
    for (const QString& e : list) entries.push_back(platform::encodePath(e).toStdString());
    const std::string joined = text::joinCommaText(entries);
    return platform::decodePath(QByteArrayView(joined.data(), static_cast<qsizetype>(joined.size())));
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

platform::LanguageSetting StoredLanguageSetting(const platform::ValueStore& store) {
    return platform::LanguageSettingFromNumber(readInt(store, QStringLiteral("Idioma"), 0));
}

QString askUpgradeKey(const QString& programVersion) {
    return QStringLiteral("ASK_UPGRADE") + programVersion;
}

QString WithTrailingBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

QString CopyButtonHint(bool copyMode, const QString& folderDefault) {
    return (copyMode ? QCoreApplication::translate("app", "Copiar a ") : QCoreApplication::translate("app", "Mover a ")) +
           folderDefault;
}

WindowPlacement BoundedPlacement(const WindowPlacement& p, const QList<QRect>& areas) {
    if (areas.isEmpty()) return p;
    QRect area = areas.first();
    for (const QRect& a : areas)
        if (a.contains(p.left, p.top)) {
            area = a;
            break;
        }
    // 64-bit arithmetic: stored values may be anything an int holds.
    auto clamp = [](qint64 v, qint64 lo, qint64 hi) { return std::max(lo, std::min(v, std::max(lo, hi))); };
    WindowPlacement out = p;
    out.width = static_cast<int>(clamp(p.width, kMinPlacementWidth, area.width()));
    out.height = static_cast<int>(clamp(p.height, kMinPlacementHeight, area.height()));
    out.left = static_cast<int>(clamp(p.left, area.left(), qint64(area.left()) + area.width() - out.width));
    out.top = static_cast<int>(clamp(p.top, area.top(), qint64(area.top()) + area.height() - out.height));
    // The list side leaves the picture area at least a pixel.
    out.splitterWidth = static_cast<int>(clamp(p.splitterWidth, 0, out.width - 1));
    return out;
}

LoadedSettings LoadSettings(const platform::ValueStore& s, ViewerState& vs, const SettingsContext& ctx) {
    LoadedSettings out;
    ShellState& sh = vs.shell;
    BrowserState& br = vs.browser;
    FilesState& fi = vs.files;
    const int n = sh.monitorCount;
    WindowPlacement& p = out.placement;
    p.top = readInt(s, placementKey("Top", n), kDesignTop);
    p.left = readInt(s, placementKey("Left", n), kDesignLeft);
    p.height = readInt(s, placementKey("Height", n), kDesignClientHeight);
    p.width = readInt(s, placementKey("Width", n), kDesignClientWidth);
    p.splitterWidth = readInt(s, placementKey("SplitterWidth", n), kDesignSplitterWidth);
    p.maximized = readBool(s, placementKey("Maximized", n), false);

    fi.folderDefault = readText(s, QStringLiteral("FolderDefault"), ctx.homeFolder);

    // Keep the window reachable on the primary screen.
    if (p.top > ctx.primaryScreen.height() - kReachableMargin) p.top = kReachableFallback;
    if (p.left > ctx.primaryScreen.width() - kReachableMargin) p.left = kReachableFallback;

    br.bookMarksList = readText(s, QStringLiteral("BookMarksList"), QString());
    sh.autoHide = readBool(s, QStringLiteral("AutoHide"), false);
    vs.view.autoAjustar = readBool(s, QStringLiteral("AutoAjustar"), true);
    br.continueNextFolder = readBool(s, QStringLiteral("ContinueNextFolder"), true);
    br.smartOrder = readBool(s, QStringLiteral("SmartOrder"), false);
    fi.copyMode = readBool(s, QStringLiteral("CopyMode"), true);
    br.ignoredExtensions = fromCommaText(
        readText(s, QStringLiteral("IgnorateFileEXT"), QString::fromLatin1(kDefaultIgnoredExtensions)));
    out.modeVexingCursor = readBool(s, QStringLiteral("ModeVexingCursor"), true);
    out.exifInPicture = readBool(s, QStringLiteral("EXIFinPicture"), true);
    fi.shrinkToMySize = readInt(s, QStringLiteral("ShrinkToMySize"), 640);
    sh.askInstall = readBool(s, QStringLiteral("ASK_INSTALL"), true);
    sh.askUpgrade = readBool(s, askUpgradeKey(ctx.programVersion), true);
    br.joinFolder1 = WithTrailingBackslash(readText(s, QStringLiteral("JoinFolder1"), QString()));
    br.joinFolder2 = WithTrailingBackslash(readText(s, QStringLiteral("JoinFolder2"), QString()));
    br.thumbnailView = readBool(s, QStringLiteral("Miniaturas"), false);

    sh.languageSetting = static_cast<int>(StoredLanguageSetting(s));
    vs.view.keepZoom = readBool(s, QStringLiteral("MantenerZoom"), false);
    fi.useTrash = readBool(s, QStringLiteral("BorrarAPapelera"), true);
    br.slideSeconds = browser::BoundedSlideSeconds(readInt(s, QStringLiteral("SlideShowSegundos"), br.slideSeconds));
    br.dateOrder = readBool(s, QStringLiteral("OrdenPorFecha"), false);
    vs.view.orientByExif = readBool(s, QStringLiteral("OrientarSegunEXIF"), true);
    vs.view.colourManagement = readBool(s, QStringLiteral("GestionDeColor"), true);

    out.startTarget = readText(s, QStringLiteral("File"), ctx.programPath);
    return out;
}

void SaveSettings(platform::ValueStore& s, const ViewerState& vs, const WindowSnapshot& w,
                  const QString& programVersion) {
    const ShellState& sh = vs.shell;
    const BrowserState& br = vs.browser;
    const FilesState& fi = vs.files;
    const int n = sh.monitorCount;
    s.write(placementKey("Top", n), QString::number(w.placement.top));
    s.write(placementKey("Left", n), QString::number(w.placement.left));
    s.write(placementKey("Height", n), QString::number(w.placement.height));
    s.write(placementKey("Width", n), QString::number(w.placement.width));
    s.write(placementKey("SplitterWidth", n), QString::number(w.placement.splitterWidth));
    s.write(placementKey("Maximized", n), boolText(w.placement.maximized));
    s.write(QStringLiteral("Path"), br.currentFolder);
    s.write(QStringLiteral("AutoHide"), boolText(sh.autoHide));
    s.write(QStringLiteral("AutoAjustar"), boolText(vs.view.autoAjustar));
    s.write(QStringLiteral("ContinueNextFolder"), boolText(br.continueNextFolder));
    s.write(QStringLiteral("SmartOrder"), boolText(br.smartOrder));
    s.write(QStringLiteral("FolderDefault"), fi.folderDefault);
    s.write(QStringLiteral("BookMarksList"), br.bookMarksList);
    // A file that is only being visited never replaces the remembered position.
    if (!sh.visiting && w.selectedName) s.write(QStringLiteral("File"), br.currentFolder + *w.selectedName);
    else if (!sh.returnPath.isEmpty()) s.write(QStringLiteral("File"), sh.returnPath);
    s.write(QStringLiteral("CopyMode"), boolText(fi.copyMode));
    s.write(QStringLiteral("ModeVexingCursor"), boolText(w.modeVexingCursor));
    s.write(QStringLiteral("EXIFinPicture"), boolText(w.exifInPicture));
    s.write(QStringLiteral("ShrinkToMySize"), QString::number(fi.shrinkToMySize));
    s.write(QStringLiteral("IgnorateFileEXT"), toCommaText(br.ignoredExtensions));
    s.write(QStringLiteral("ASK_INSTALL"), boolText(sh.askInstall));
    s.write(askUpgradeKey(programVersion), boolText(sh.askUpgrade));
    s.write(QStringLiteral("JoinFolder1"), br.joinFolder1);
    s.write(QStringLiteral("JoinFolder2"), br.joinFolder2);
    s.write(QStringLiteral("Idioma"), QString::number(sh.languageSetting));
    s.write(QStringLiteral("MantenerZoom"), boolText(vs.view.keepZoom));
    s.write(QStringLiteral("BorrarAPapelera"), boolText(fi.useTrash));
    s.write(QStringLiteral("SlideShowSegundos"), QString::number(br.slideSeconds));
    s.write(QStringLiteral("OrdenPorFecha"), boolText(br.dateOrder));
    s.write(QStringLiteral("Miniaturas"), boolText(br.thumbnailView));
    s.write(QStringLiteral("OrientarSegunEXIF"), boolText(vs.view.orientByExif));
    s.write(QStringLiteral("GestionDeColor"), boolText(vs.view.colourManagement));
}

} // namespace telvarin
