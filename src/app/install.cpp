#include "app/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/app_text.h"
#include "platform/file_attributes.h"
#include "platform/ini_file.h"
#include "platform/native_path.h"
#include "state/shell_state.h"

namespace telvarin {
namespace {

// The picture types a full installation makes the viewer open: the original
// list, then today's formats.
constexpr const char* kPictureTypes[] = {
    "image/jpeg", "image/tiff", "image/vnd.zbrush.pcx", "image/x-pcx", "image/gif", "image/wmf", "image/x-wmf",
    "image/webp", "image/avif", "image/heif", "image/heic", "image/jxl", "image/x-canon-cr2", "image/x-canon-cr3",
    "image/x-nikon-nef", "image/x-sony-arw", "image/x-adobe-dng", "image/x-olympus-orf", "image/x-panasonic-rw2",
    "image/x-fuji-raf", "image/x-pentax-pef"};

// The names an encrypted picture or video has: the plain extension and "_".
constexpr const char* kEncryptedPictureGlobs[] = {
    "*.jpg_", "*.jpe_", "*.jpeg_", "*.webp_", "*.avif_", "*.heic_", "*.heif_", "*.hif_", "*.jxl_", "*.cr2_",
    "*.cr3_", "*.nef_", "*.arw_", "*.dng_", "*.orf_", "*.rw2_", "*.raf_", "*.pef_"};
constexpr const char* kEncryptedVideoGlobs[] = {"*.mp4_", "*.avi_", "*.wmv_"};

QString homeFolder() {
    return platform::decodePath(qgetenv("HOME"));
}

QString envFolder(const char* name, const QString& fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : platform::decodePath(v);
}

// A desktop entry's Exec argument: quoted when it holds anything the format
// would otherwise split or expand.
QString execArgument(const QString& program) {
    static const QString special = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : program)
        if (special.contains(c)) quote = true;
    if (!quote) return program;
    QString out = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString unquoteExec(const QString& exec) {
    QString arg;
    if (exec.startsWith(u'"')) {
        for (qsizetype i = 1; i < exec.size(); ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size()) {
                arg += exec[++i];
            } else if (exec[i] == u'"') {
                break;
            } else {
                arg += exec[i];
            }
        }
        return arg;
    }
    return exec.section(u' ', 0, 0);
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms = {}) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (perms) f.setPermissions(perms);
    return f.write(bytes) == bytes.size() && f.commit();
}

QByteArray desktopEntry(const QString& program, bool encryptedOnly) {
    QStringList types = {QLatin1String(kEncryptedImageType), QLatin1String(kEncryptedVideoType)};
    if (!encryptedOnly)
        for (const char* t : kPictureTypes) types << QLatin1String(t);
    QByteArray e = "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Telvarin Graphic Viewer\n"
                   "GenericName=Picture Viewer\n"
                   "Comment=Browse folders of pictures and videos, and keep private files encrypted\n"
                   "Icon=telvarin\n"
                   "Terminal=false\n"
                   "Categories=Graphics;Viewer;\n";
    e += "Exec=" + platform::encodePath(execArgument(program)) + " %f\n";
    e += "MimeType=" + types.join(u';').toUtf8() + ";\n";
    return e;
}

} // namespace

QStringList PictureMimeTypes() {
    QStringList types;
    for (const char* t : kPictureTypes) types << QLatin1String(t);
    return types;
}

QByteArray MimeDefinitions() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    auto type = [&xml](const char* name, const char* comment, const auto& globs) {
        xml += QByteArray("  <mime-type type=\"") + name + "\">\n    <comment>" + comment +
               "</comment>\n    <icon name=\"" + QByteArray(name).replace('/', '-') + "\"/>\n";
        for (const char* g : globs) xml += QByteArray("    <glob pattern=\"") + g + "\"/>\n";
        xml += "  </mime-type>\n";
    };
    type(kEncryptedImageType, "Telvarin Encrypted Image", kEncryptedPictureGlobs);
    type(kEncryptedVideoType, "Telvarin Encrypted Video", kEncryptedVideoGlobs);
    return xml + "</mime-info>\n";
}

namespace {

// Runs a desktop database tool when it is there; its absence is no failure.
bool runIfPresent(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return true;
    QProcess p;
    p.start(exe, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool registerAll(const InstallRequest& r, const QString& program) {
    const DesktopFolders& f = r.folders;
    const QString icons = f.dataHome + QStringLiteral("/icons/hicolor/scalable/");
    bool ok = writeFile(f.dataHome + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryName),
                        desktopEntry(program, r.encryptedOnly));
    ok = ok && writeFile(f.dataHome + QStringLiteral("/mime/packages/telvarin.xml"), MimeDefinitions());
    if (r.icon) {
        ok = ok && writeFile(icons + QStringLiteral("apps/telvarin.svg"), r.icon(QStringLiteral("telvarin.svg")));
        ok = ok && writeFile(icons + QStringLiteral("mimetypes/application-x-telvarin-encrypted-image.svg"),
                             r.icon(QStringLiteral("telvarin-encrypted-image.svg")));
        ok = ok && writeFile(icons + QStringLiteral("mimetypes/application-x-telvarin-encrypted-video.svg"),
                             r.icon(QStringLiteral("telvarin-encrypted-video.svg")));
    }
    if (!ok) return false;
    // The defaults: the rest of the user's mimeapps.list stays as it is.
    platform::IniFile apps(f.configHome + QStringLiteral("/mimeapps.list"), QStringLiteral("Default Applications"));
    if (!apps.load()) return false;
    const QString entry = QLatin1String(kDesktopEntryName);
    apps.write(QLatin1String(kEncryptedImageType), entry);
    apps.write(QLatin1String(kEncryptedVideoType), entry);
    if (!r.encryptedOnly)
        for (const char* t : kPictureTypes) apps.write(QLatin1String(t), entry);
    if (!apps.save()) return false;
    return runIfPresent(QStringLiteral("update-mime-database"), {f.dataHome + QStringLiteral("/mime")}) &&
           runIfPresent(QStringLiteral("update-desktop-database"), {f.dataHome + QStringLiteral("/applications")});
}

// Copies `from` to `to`, which must not exist, as an executable file.
bool copyProgram(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    const QByteArray src = platform::encodePath(from), dst = platform::encodePath(to);
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 || ::write(out, buf, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (!ok) ::unlink(dst.constData());
    return ok;
}

} // namespace

DesktopFolders DefaultDesktopFolders() {
    DesktopFolders f;
    const QString home = homeFolder();
    f.dataHome = envFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    f.configHome = envFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    f.binFolder = home + QStringLiteral("/.local/bin");
    f.systemData = envFolder("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(u':', Qt::SkipEmptyParts);
    return f;
}

QString RegisteredProgram(const DesktopFolders& folders) {
    platform::IniFile entry(folders.dataHome + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryName),
                            QStringLiteral("Desktop Entry"));
    if (!entry.load()) return {};
    return unquoteExec(entry.read(QStringLiteral("Exec")).value_or(QString()));
}

bool SystemWideEntryExists(const DesktopFolders& folders) {
    for (const QString& d : folders.systemData)
        if (platform::isExistingFile(d + QStringLiteral("/applications/") + QLatin1String(kDesktopEntryName))) return true;
    return false;
}

bool IsNewerVersion(const QString& running, const QString& installed) {
    return running > installed;
}

InstallOffer DecideInstallOffer(const QString& installedVersion, const QString& runningVersion, bool systemWide) {
    if (installedVersion.isEmpty()) return systemWide ? InstallOffer::None : InstallOffer::Install;
    return IsNewerVersion(runningVersion, installedVersion) ? InstallOffer::Upgrade : InstallOffer::None;
}

bool AskOnce(const QString& message, bool& flag, InstallPorts& ports) {
    if (!flag) return false;
    bool dontAsk = false;
    const bool yes = ports.askOnceDialog(message, dontAsk);
    if (dontAsk) flag = false;
    return yes;
}

bool InstallProgram(const InstallRequest& r, InstallPorts& ports) {
    QString target = r.reusePath;
    if (target.isEmpty())
        target = r.isRemovable && r.isRemovable(r.runningProgram) ? r.folders.binFolder + QStringLiteral("/telvarin")
                                                                  : r.runningProgram;
    if (target != r.runningProgram) {
        // The old file goes first (its read-only mark cleared); the copy then
        // fails rather than write over anything that took its place.
        if (platform::entryExists(target)) {
            platform::setReadOnlyMark(target, false);
            ::unlink(platform::encodePath(target).constData());
        }
        if (!copyProgram(r.runningProgram, target)) {
            ports.showError(AppText(kCopyFailedMessage) + platform::displayText(target));
            return false;
        }
    }
    if (!registerAll(r, target)) {
        ports.showError(AppText(kRegisterFailedMessage));
        return false;
    }
    ports.showInformation(AppText(kInstalledMessage));
    return true;
}

void CheckInstallation(ShellState& shell, const InstallRequest& request, const QString& runningVersion,
                       const std::function<QString(const QString&)>& versionOf, InstallPorts& ports) {
    const QString registered = RegisteredProgram(request.folders);
    const QString installed = registered.isEmpty() ? QString() : versionOf(registered);
    switch (DecideInstallOffer(installed, runningVersion, SystemWideEntryExists(request.folders))) {
    case InstallOffer::Install:
        if (AskOnce(AppText(kNotInstalledQuestion), shell.askInstall, ports)) {
            InstallRequest full = request;
            full.reusePath.clear();
            full.encryptedOnly = false;
            InstallProgram(full, ports);
        }
        break;
    case InstallOffer::Upgrade:
        if (AskOnce(AppText(kUpgradeQuestion), shell.askUpgrade, ports)) {
            InstallRequest upgrade = request;
            upgrade.reusePath = registered;
            upgrade.encryptedOnly = false;
            InstallProgram(upgrade, ports);
        }
        break;
    case InstallOffer::None:
        break;
    }
}

} // namespace telvarin
