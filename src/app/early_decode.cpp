#include "app/early_decode.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shell.h"
#include "browser/ordering.h"
#include "colour/display_colour_stage.h"
#include "crypto/container.h"
#include "formats/registry.h"
#include "platform/file_attributes.h"
#include "platform/ini_file.h"
#include "platform/native_path.h"
#include "viewer/geometry.h"
#include "viewer/opening.h"
#include "viewer/picture_worker.h"

namespace telvarin {
namespace {

// What the settings file says for the start: the window size, the fit switch
// and the look of pictures, each with the settings' own default.
struct StoredStart {
    QSize size{kDesignClientWidth, kDesignClientHeight};
    bool autoAjustar = true;
    bool orientByExif = true;
    bool colourManagement = true;
    bool smartOrder = false;
    bool dateOrder = false;
};

// A stored switch as the settings read it: a number, 0 for off; anything
// else keeps the default.
bool storedSwitch(const platform::IniFile& ini, const QString& key, bool def) {
    const auto v = ini.read(key);
    if (!v) return def;
    return parseStoredInteger(*v).value_or(def ? 1 : 0) != 0;
}

// The stored window size (Width.N, Height.N for any number of screens N);
// the design's when nothing is stored.
StoredStart storedStart(const QString& settingsPath) {
    platform::IniFile ini(settingsPath, QLatin1String(kSettingsSection));
    StoredStart out;
    if (!ini.load()) return out;
    out.autoAjustar = storedSwitch(ini, QStringLiteral("AutoAjustar"), true);
    out.orientByExif = storedSwitch(ini, QStringLiteral("OrientarSegunEXIF"), true);
    out.colourManagement = storedSwitch(ini, QStringLiteral("GestionDeColor"), true);
    out.smartOrder = storedSwitch(ini, QStringLiteral("SmartOrder"), false);
    out.dateOrder = storedSwitch(ini, QStringLiteral("OrdenPorFecha"), false);
    QSize& size = out.size;
    for (int n = 1; n <= 16; ++n) {
        const auto w = ini.read(QStringLiteral("Width.%1").arg(n));
        const auto h = ini.read(QStringLiteral("Height.%1").arg(n));
        if (w && h) size = size.expandedTo(QSize(w->toInt(), h->toInt()));
    }
    return out;
}

// A file the worker can decode before the window exists: not a video, not an
// encrypted name (which needs a password first), not a metafile (drawn with
// the toolkit's painter, which needs the application that does not exist
// yet), and of a format the registry knows. `native`: the file's name.
bool decodableEarly(const std::string& native) {
    const QString name = platform::decodePath(QByteArray::fromStdString(native));
    if (viewer::IsVideoName(name) || crypto::IsEncryptedName(native)) return false;
    const formats::TExtensionEntry* entry = formats::FileFormatList().FindExtension(formats::ExtensionOf(native));
    return entry && entry->readerClass != &formats::kMetafileClass;
}

} // namespace

EarlyDecode StartEarlyDecode(const QStringList& args, const QString& cwd, const QString& settingsPath,
                             const QByteArray& displayProfile) {
    EarlyDecode out;
    out.displayProfile = displayProfile;
    out.colourStage = std::make_shared<colour::DisplayColourStage>(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(displayProfile.constData()), static_cast<std::size_t>(displayProfile.size())));
    QString file;
    for (const QString& arg : args) {
        const QString upper = UpperOptionWord(arg);
        if (upper == QLatin1String(kAutorunOption) || upper == QLatin1String(kFullScreenOption)) return out;
        if (arg.isEmpty()) continue;
        const QString path = absoluteArgument(arg, cwd);
        struct stat st {};
        if (::stat(platform::encodePath(path).constData(), &st) != 0) continue;
        file = S_ISREG(st.st_mode) ? path : QString();  // the last path given wins, a folder too
    }
    if (file.isEmpty()) return out;
    const int slash = file.lastIndexOf(u'/');
    const QString name = file.mid(slash + 1);
    const std::string native = platform::encodePath(name).toStdString();
    if (!decodableEarly(native)) return out;

    const StoredStart stored = storedStart(settingsPath);
    const QSize area = stored.size;
    const bool autoAjustar = stored.autoAjustar;
    out.look = {stored.orientByExif, stored.colourManagement ? out.colourStage.get() : nullptr};
    viewer::LoadRequest request;
    request.path = file;
    request.look = out.look;
    request.target = [area, autoAjustar](QSize natural) {
        return natural.isEmpty() ? QSize() : viewer::FitPicture(natural, area, autoAjustar, false).size;
    };
    out.worker = std::make_shared<viewer::PictureWorker>();
    out.ticket = out.worker->submit(request, viewer::PictureWorker::Priority::Shown);
    out.path = file;
    out.area = area;

    // The next file, as the list will most likely order it, read once the
    // start file is decoded (the window being built needs the other core
    // until then): the first step forward finds it read. Dates come from
    // the photos themselves, too slow to read here, so date order guesses
    // nothing; a wrong guess is dropped by the first read-ahead.
    if (stored.dateOrder) return out;
    const QString folder = file.left(slash + 1);
    std::vector<browser::FolderEntryName> entries;
    platform::forEachDirectoryEntry(folder, [&](const platform::DirectoryEntry& e) {
        entries.push_back({std::string(e.name), e.isFolder});
    });
    const std::optional<std::string> next = browser::NextFileByName(entries, native, stored.smartOrder);
    if (!next || !decodableEarly(*next)) return out;
    out.neighbourPath = folder + platform::decodePath(QByteArray::fromStdString(*next));
    request.path = out.neighbourPath;
    request.maxDecodeBytes = viewer::PictureOpener::kAheadDecodeBudget;
    out.neighbourTicket = out.worker->submit(std::move(request), viewer::PictureWorker::Priority::Ahead,
                                             viewer::PictureWorker::Start::AfterShown);
    return out;
}

} // namespace telvarin
