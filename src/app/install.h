#pragma once
// Registering the viewer with the desktop, and the offer to do it at start.
//
// "Installed" means: our desktop entry (telvarin.desktop) exists, in the
// user's applications folder or a system one, and the program file its Exec
// line names carries a version record. Installing writes, under the user's
// data and configuration folders:
//   - the program file itself when it runs from removable, optical or network
//     media (copied to ~/.local/bin, so the installation outlives the medium);
//     from a fixed disk the running file is registered where it is;
//   - the desktop entry (Exec=<program> %f), the start menu's shortcut;
//   - the MIME types of the encrypted names (*.jpg_, *.jpe_, *.jpeg_ and
//     today's picture formats, *.webp_ ... *.pef_, as
//     application/x-telvarin-encrypted-image; *.mp4_, *.avi_, *.wmv_ as
//     application/x-telvarin-encrypted-video) and the icons of the program and
//     of both kinds of encrypted file;
//   - the default applications in mimeapps.list: the encrypted types always,
//     the picture types (JPEG, TIFF, PCX, GIF, WMF, and WebP, AVIF, HEIF,
//     JPEG XL and the camera RAW types) in a full installation;
// then runs update-mime-database and update-desktop-database when present.
// A package installed system-wide counts as installed: no offer is made.
//
// Thread: the user-interface thread.

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <functional>

namespace telvarin {

struct ShellState;

// The messages, in Spanish; shown through AppText (the user's language).
inline constexpr char kNotInstalledQuestion[] =
    QT_TRANSLATE_NOOP("app", "Telvarin© Graphic Viewer no está instalado en esta PC. ¿Quiere Instalarlo?");
inline constexpr char kUpgradeQuestion[] = QT_TRANSLATE_NOOP("app",
    "Está ejecutando una versión de Telvarin© Graphic Viewer mas moderna que la instalada en su PC.\r\n¿Quiere "
    "Actualizar la versión de su PC?");
inline constexpr char kInstalledMessage[] =
    QT_TRANSLATE_NOOP("app", "Telvarin© Graphic Viewer ha sido instalado exitosamente");
inline constexpr char kCopyFailedMessage[] =
    QT_TRANSLATE_NOOP("app", "Error: No se pudo Instalar Telvarin© Graphic Viewer en \r\n");
inline constexpr char kRegisterFailedMessage[] = QT_TRANSLATE_NOOP("app",
    "Ocurrió un error al intentar Registrar Telvarin.\r\nPruebe ejecutar Telvarin como Administrador y vuelva a "
    "probar.");
inline constexpr char kDesktopEntryName[] = "telvarin.desktop";
inline constexpr char kEncryptedImageType[] = "application/x-telvarin-encrypted-image";
inline constexpr char kEncryptedVideoType[] = "application/x-telvarin-encrypted-video";

// The picture types a full installation makes the viewer open, in the order
// the desktop entry lists them (the original list, then today's formats).
QStringList PictureMimeTypes();
// The shared MIME definitions of the encrypted names (telvarin.xml), as the
// install step writes them and the package ships them
// (packaging/telvarin-mime.xml holds the same text).
QByteArray MimeDefinitions();

// The folders the registration lives in.
struct DesktopFolders {
    QString dataHome;         // $XDG_DATA_HOME or ~/.local/share
    QString configHome;       // $XDG_CONFIG_HOME or ~/.config
    QString binFolder;        // ~/.local/bin
    QStringList systemData;   // $XDG_DATA_DIRS or /usr/local/share:/usr/share
};
DesktopFolders DefaultDesktopFolders();

// The program file our desktop entry names (its Exec line), or empty.
QString RegisteredProgram(const DesktopFolders& folders);
// A system-wide desktop entry of the program exists (a package is installed).
bool SystemWideEntryExists(const DesktopFolders& folders);

// Versions compare as strings, character by character (so 3.9.0.13 counts as
// newer than 3.10.0.1): true when running > installed.
bool IsNewerVersion(const QString& running, const QString& installed);

enum class InstallOffer { None, Install, Upgrade };
// What the check at start offers: installing when nothing usable is
// registered (and no system-wide package), upgrading when the running
// version is newer than the registered one.
InstallOffer DecideInstallOffer(const QString& installedVersion, const QString& runningVersion, bool systemWide);

class InstallPorts {
public:
    virtual ~InstallPorts() = default;
    // TFrmAsk: answers Yes or No; tells whether "No volver a Preguntar" was ticked.
    virtual bool askOnceDialog(const QString& message, bool& dontAskAgain) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
};

// AskOnce: No without asking when `flag` is false; otherwise the dialog, and
// a ticked "No volver a Preguntar" clears the flag whatever the answer.
bool AskOnce(const QString& message, bool& flag, InstallPorts& ports);

struct InstallRequest {
    QString reusePath;        // the registered program file to replace (upgrade); empty: none
    bool encryptedOnly = false;
    QString runningProgram;   // the program file that runs
    DesktopFolders folders;
    // Whether a path lies on removable media (platform/removable_media.h).
    std::function<bool(const QString&)> isRemovable;
    // The icons' SVG text by file name ("telvarin.svg"...).
    std::function<QByteArray(const QString&)> icon;
};

// InstallProgram. True when everything was written (the success box shown).
bool InstallProgram(const InstallRequest& request, InstallPorts& ports);

// CheckInstallation: the offer at start; clears askInstall / askUpgrade when
// the user ticks "No volver a Preguntar". The caller saves the settings.
void CheckInstallation(ShellState& shell, const InstallRequest& request, const QString& runningVersion,
                       const std::function<QString(const QString&)>& versionOf, InstallPorts& ports);

} // namespace telvarin
