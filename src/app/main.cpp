// telvarin: the program entry. One instance per user: a second start hands its
// first argument to the running one and ends at once (app/single_instance.h).

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QStringList>

#include <chrono>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TELVARIN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVARIN_LEAK_CHECK 1
#endif
#endif
#ifndef TELVARIN_LEAK_CHECK
#define TELVARIN_LEAK_CHECK 0
#endif
#if TELVARIN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "app/early_decode.h"
#include "app/file_version.h"
#include "app/frm_viewer.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/viewer_messages.h"
#include "formats/metafile/metafile_reader.h"
#include "platform/burst_notice.h"
#include "platform/detached_start.h"
#include "platform/display_profile.h"
#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/native_path.h"
#include "platform/process_guard.h"
#include "platform/runtime_paths.h"
#include "platform/temp_files.h"
#include "platform/termination_signals.h"

namespace {

// Printed before the application exists: translated by TranslateBeforeStart.
constexpr char kUsageContext[] = "main";
constexpr char kUsage[] = QT_TRANSLATE_NOOP("main",
    "Uso: telvarin [-AUTORUN] [-FULLSCREEN] [ARCHIVO | CARPETA/]\n"
    "\n"
    "Telvarin Graphic Viewer: visor de imágenes y videos.\n"
    "\n"
    "  ARCHIVO       muestra el archivo, con su carpeta en la lista\n"
    "  CARPETA/      lista la carpeta (con \"/\" final) y muestra su primera entrada\n"
    "  -AUTORUN      abre la última sub-carpeta de la carpeta del programa\n"
    "  -FULLSCREEN   empieza a pantalla completa\n"
    "  --version     muestra la versión y termina\n"
    "  --help        muestra esta ayuda y termina\n"
    "\n"
    "Si el programa ya está abierto, el primer argumento pasa a esa copia\n"
    "y esta termina.\n"
    "Configuración: $XDG_CONFIG_HOME/Telvarin.ini (por omisión ~/.config).\n");
constexpr char kNoVersion[] = QT_TRANSLATE_NOOP("main", "(sin versión)");

// The language of every text, chosen before any text is made: the setting
// "Idioma" of the settings file, else the desktop's.
telvarin::platform::Language startLanguage() {
    telvarin::platform::IniFile ini(telvarin::platform::IniFile::defaultPath(),
                                    QLatin1String(telvarin::kSettingsSection));
    ini.load();  // unreadable: defaults, as the window will find too
    return telvarin::platform::ChosenLanguage(telvarin::StoredLanguageSetting(ini),
                                              telvarin::platform::LocaleEnvironment::current());
}

QString workingFolder() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) return telvarin::platform::decodePath(QByteArrayView(buf, std::strlen(buf)));
    return QDir::currentPath();
}

// A box can be shown: a display server is named, and the platform is not one
// that draws nowhere.
bool displayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    return !platform.isEmpty() || !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// The application object with the texts of the chosen language.
void installTexts(QApplication& app, telvarin::platform::Language language, const QString& programPath) {
    QApplication::setApplicationName(QStringLiteral("Telvarin Graphic Viewer"));
    const telvarin::platform::LanguageInstall installed = telvarin::platform::installLanguage(app, language, programPath);
    if (!installed.missing.isEmpty())
        std::fprintf(stderr, "telvarin: the translation %s was not found; some texts stay in Spanish or English\n",
                     qPrintable(installed.missing));
}

// A start that can neither be the first copy nor hand its path over says so,
// on the terminal and in a box, and ends: a second window would save the
// settings over the first one's.
int refuseStart(int argc, char** argv, const telvarin::InstanceClaim& claim, const QString& argument,
                telvarin::platform::Language language, const QString& programPath) {
    std::fprintf(stderr, "%s\n", qPrintable(telvarin::refusalLine(claim)));
    if (!displayAvailable()) return 1;
    QApplication app(argc, argv);
    installTexts(app, language, programPath);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Telvarin Graphic Viewer"),
                    telvarin::refusalBoxText(claim, argument), QMessageBox::Ok);
    telvarin::platform::TerminationSignals signals_;
    QObject::connect(&signals_, &telvarin::platform::TerminationSignals::terminationRequested, &box,
                     &QMessageBox::reject);
    box.exec();
    return 1;
}

// The first copy's life: the application object, the window and the event
// loop, then the ordinary end. Returns the exit code.
int runFirstCopy(int argc, char** argv, telvarin::InstanceClaim& claim, const QStringList& args, const QString& cwd,
                 telvarin::platform::Language language, const QString& programPath, telvarin::EarlyDecode early) {
    QApplication app(argc, argv);
    installTexts(app, language, programPath);
    // The window hides to the notification area; only an explicit end quits.
    QApplication::setQuitOnLastWindowClosed(false);
    // The metafile player draws with Qt, so the plain format registry learns of
    // it here, before any picture is opened.
    telvarin::formats::metafile::InstallMetafileReader();

    telvarin::platform::TerminationSignals signals_;
    // A signal ends the program through the ordinary end below, wherever it
    // finds it. exit(), not quit(): quit() first asks the windows to close,
    // which a modal dialog refuses. The file opened at start may put up its
    // password prompt while the window is still being built, before the main
    // loop runs: exit() does nothing there, so that prompt is rejected and the
    // main loop is never entered.
    bool terminated = false;
    QObject::connect(&signals_, &telvarin::platform::TerminationSignals::terminationRequested, &app, [&terminated] {
        terminated = true;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        QCoreApplication::exit(0);
    });

    telvarin::ViewerStart start;
    start.args = args;
    start.cwd = cwd;
    start.programPath = programPath;
    start.programVersion = telvarin::FileVersionString(start.programPath, QLatin1String(telvarin::kFileVersionField));
    start.settingsPath = telvarin::platform::IniFile::defaultPath();
    start.captionLog = qEnvironmentVariable("TELVARIN_CAPTION_LOG");
    start.statusLog = qEnvironmentVariable("TELVARIN_STATUS_LOG");
    // The display's profile was read for the start file's decode, begun
    // before the application object: the window's colour step is that one.
    start.displayProfile = early.displayProfile;
    start.early = std::move(early);

    telvarin::TfrmViewer window(start);
    telvarin::Viewer& viewer = window.viewer();
    QObject::connect(&viewer, &telvarin::Viewer::programEndRequested, &app, &QCoreApplication::quit);
    if (claim.server) {
        // What came in while the window was being built is delivered now.
        claim.server->setSink([&viewer](const QByteArray& name) {
            telvarin::postViewerMessage(&viewer, telvarin::WM_HANDOVER, 0, 0, name);
        });
        // A flood of refused connections says so once per burst.
        claim.server->setRejectReport([notice = telvarin::platform::BurstNotice()](const QString& why) mutable {
            int folded = 0;
            if (!notice.note(std::chrono::steady_clock::now(), &folded)) return;
            if (folded > 0)
                std::fprintf(stderr, "telvarin: hand-over refused: %s (and %d more since the last report)\n",
                             qPrintable(why), folded);
            else
                std::fprintf(stderr, "telvarin: hand-over refused: %s\n", qPrintable(why));
        });
    }

    const int rc = terminated ? 0 : app.exec();

    // Stop taking hand-overs before anything else ends: a start from now on
    // finds no listener and waits for the lock. Those already taken but not
    // handled are given to a new start once this one is gone.
    std::vector<QByteArray> late;
    if (claim.server) late = claim.server->close();
    for (QByteArray& name : viewer.takeUnhandledHandovers()) late.push_back(std::move(name));
    const bool saved = viewer.Shutdown();
    claim.lock.reset();
    for (const QByteArray& name : late)
        if (!name.isEmpty() && !telvarin::platform::startDetached(start.programPath, {name}))
            std::fprintf(stderr, "telvarin: a path handed over while ending was lost\n");
    return rc != 0 ? rc : (saved ? 0 : 1);
}

// Leaves the process once everything of ours is done. The libraries' exit-time
// destructors are not run: sound and media libraries may still have threads
// of their own, and their globals torn down under those threads can abort the
// process after a perfectly ordinary end.
[[noreturn]] void leave(int rc) {
    std::fflush(nullptr);
#if TELVARIN_LEAK_CHECK
    __lsan_do_leak_check();  // what the sanitizer's exit-time check would have said
#endif
    std::_Exit(rc);
}

} // namespace

int main(int argc, char** argv) {
    // First of all: no core file, whatever happens from here on (the memory
    // will hold the password and plain bytes of encrypted files).
    telvarin::platform::forbidCoreDumps();
    // Then: a termination signal from now on is kept until the event loop can
    // end the program through its ordinary shutdown.
    telvarin::platform::installTerminationHandlers();

    // Arguments keep their bytes: a file name need not be UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << telvarin::platform::decodePath(QByteArrayView(argv[i], std::strlen(argv[i])));

    const telvarin::platform::Language language = startLanguage();
    const QString programPath = telvarin::platform::ownProgramPath();
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        const QString usage = telvarin::platform::TranslateBeforeStart(language, programPath, kUsageContext, kUsage);
        std::fputs(usage.toUtf8().constData(), stdout);
        return 0;
    }
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        const QString v = telvarin::FileVersionString(programPath, QLatin1String(telvarin::kFileVersionField));
        const QString none = telvarin::platform::TranslateBeforeStart(language, programPath, kUsageContext, kNoVersion);
        std::printf("Telvarin Graphic Viewer %s\n", (v.isEmpty() ? none : v).toUtf8().constData());
        return 0;
    }

    const QString cwd = workingFolder();
    telvarin::InstanceClaim claim;
    QString folderError;
    if (telvarin::platform::ensureRuntimeFolder(&folderError)) {
        claim = telvarin::claimInstance(args, cwd, telvarin::defaultInstancePaths());
    } else {
        claim.refusal = telvarin::InstanceClaim::Refusal::NoRuntimeFolder;
        claim.detail = folderError;
    }
    if (claim.role == telvarin::InstanceClaim::Role::HandedOver || claim.role == telvarin::InstanceClaim::Role::Nothing)
        return 0;
    if (claim.role == telvarin::InstanceClaim::Role::Refused)
        return refuseStart(argc, argv, claim, args.isEmpty() ? QString() : args.first(), language, programPath);

    // The first copy: from here on its memory is its own. A start that only
    // handed its path over stayed readable to the running copy, which checks
    // the program file of each sender; it never held anything secret.
    telvarin::platform::keepMemoryPrivate();
    // Whatever the user-interface thread is doing, a termination signal ends
    // the program; decrypted videos do not outlive it.
    const QString tempPrefix = telvarin::platform::privateTempFolder() + QStringLiteral("/msidtf");
    telvarin::platform::startTerminationWatchdog([tempPrefix] { telvarin::platform::SweepTempFiles(tempPrefix, {}); });

    // The start file's picture decodes on a worker while the rest is built.
    telvarin::EarlyDecode early = telvarin::StartEarlyDecode(args, cwd, telvarin::platform::IniFile::defaultPath(),
                                                             telvarin::platform::DisplayIccProfile());

    const int rc = runFirstCopy(argc, argv, claim, args, cwd, language, programPath, std::move(early));
    // The ordinary end is over: the settings saved, the players unloaded, the
    // window and the application object gone, the lock released.
    telvarin::platform::disarmTerminationWatchdog();
    leave(rc);
}
