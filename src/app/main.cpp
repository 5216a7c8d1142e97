// telvarin: the program entry. One instance per user: a second start hands its
// first argument to the running one and ends at once (app/single_instance.h).

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QStringList>

#include "app/file_version.h"
#include "app/frm_viewer.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/viewer_messages.h"
#include "formats/metafile/metafile_reader.h"
#include "platform/detached_start.h"
#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"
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

} // namespace

int main(int argc, char** argv) {
    // First of all: a termination signal from now on is kept until the event
    // loop can end the program through its ordinary shutdown.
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
    telvarin::InstanceClaim claim = telvarin::claimInstance(args, cwd, telvarin::defaultInstancePaths());
    if (claim.role == telvarin::InstanceClaim::Role::HandedOver || claim.role == telvarin::InstanceClaim::Role::Nothing)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvarin Graphic Viewer"));
    const telvarin::platform::LanguageInstall installed = telvarin::platform::installLanguage(app, language, programPath);
    if (!installed.missing.isEmpty())
        std::fprintf(stderr, "telvarin: the translation %s was not found; some texts stay in Spanish or English\n",
                     qPrintable(installed.missing));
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

    telvarin::TfrmViewer window(start);
    telvarin::Viewer& viewer = window.viewer();
    QObject::connect(&viewer, &telvarin::Viewer::programEndRequested, &app, &QCoreApplication::quit);
    if (claim.server) {
        // What came in while the window was being built is delivered now.
        claim.server->setSink([&viewer](const QByteArray& name) {
            telvarin::postViewerMessage(&viewer, telvarin::WM_HANDOVER, 0, 0, name);
        });
        claim.server->setRejectReport([](const QString& why) {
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
