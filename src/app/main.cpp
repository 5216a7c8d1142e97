// telvarin: the program entry. One instance per user: a second start hands its
// first argument to the running one and ends at once.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include "app/file_version.h"
#include "app/frm_viewer.h"
#include "app/viewer_messages.h"
#include "app/shell.h"
#include "formats/metafile/metafile_reader.h"
#include "platform/handover_channel.h"
#include "platform/ini_file.h"
#include "platform/instance_lock.h"
#include "platform/runtime_paths.h"
#include "platform/termination_signals.h"

namespace {

// How long a second instance waits for a first instance that holds the lock
// but does not listen yet.
constexpr qint64 kStartingInstanceWaitMs = 3000;

constexpr char kUsage[] =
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
    "Configuración: $XDG_CONFIG_HOME/Telvarin.ini (por omisión ~/.config).\n";

// The running instance exists: hand the first argument over and end. A path is
// made absolute here, where it was typed, since the running instance may work
// in another folder.
int runSecondInstance(const QStringList& args) {
    if (args.isEmpty() || args.first().isEmpty()) return 0;
    QString name = args.first();
    if (name != QLatin1String(telvarin::kAutorunOption))
        name = telvarin::absoluteArgument(name, QDir::currentPath());
    const QString socket = telvarin::platform::runtimeObjectPath(QStringLiteral("QWX-Handover"));
    const QByteArray message = QFile::encodeName(name);
    // The running instance opens its socket once its window exists; a start
    // that comes in while it is still starting waits a little instead of
    // losing the path.
    QElapsedTimer waited;
    waited.start();
    while (telvarin::platform::sendHandover(socket, message) == telvarin::platform::HandoverResult::NoServer &&
           waited.elapsed() < kStartingInstanceWaitMs)
        QThread::msleep(50);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QFile::decodeName(QByteArray(argv[i]));

    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        const QString v =
            telvarin::FileVersionString(telvarin::platform::ownProgramPath(), QLatin1String(telvarin::kFileVersionField));
        std::printf("Telvarin Graphic Viewer %s\n", v.isEmpty() ? "(sin versión)" : qPrintable(v));
        return 0;
    }

    telvarin::platform::InstanceLock lock;
    const auto lockState = lock.tryAcquire(telvarin::platform::runtimeObjectPath(QStringLiteral("QWX-Mutex")));
    if (lockState == telvarin::platform::InstanceLock::State::HeldByOther) return runSecondInstance(args);
    if (lockState == telvarin::platform::InstanceLock::State::Unavailable)
        std::fprintf(stderr, "telvarin: the instance lock cannot be taken; running without it\n");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvarin Graphic Viewer"));
    // The window hides to the notification area; only an explicit end quits.
    QApplication::setQuitOnLastWindowClosed(false);
    // The metafile player draws with Qt, so the plain format registry learns of
    // it here, before any picture is opened.
    telvarin::formats::metafile::InstallMetafileReader();

    telvarin::platform::TerminationSignals signals_;
    QObject::connect(&signals_, &telvarin::platform::TerminationSignals::terminationRequested, &app,
                     &QCoreApplication::quit);

    telvarin::ViewerStart start;
    start.args = args;
    start.cwd = QDir::currentPath();
    start.programPath = telvarin::platform::ownProgramPath();
    start.programVersion = telvarin::FileVersionString(start.programPath, QLatin1String(telvarin::kFileVersionField));
    start.settingsPath = telvarin::platform::IniFile::defaultPath();
    start.captionLog = qEnvironmentVariable("TELVARIN_CAPTION_LOG");

    telvarin::TfrmViewer viewer(start);
    QObject::connect(&viewer, &telvarin::TfrmViewer::programEndRequested, &app, &QCoreApplication::quit);

    // Listen only while holding the lock: the socket belongs to the lock holder.
    telvarin::platform::HandoverServer handover;
    if (lockState == telvarin::platform::InstanceLock::State::Acquired) {
        QObject::connect(&handover, &telvarin::platform::HandoverServer::received, &viewer,
                         [&viewer](const QByteArray& name) {
                             telvarin::postViewerMessage(&viewer, telvarin::WM_HANDOVER, 0, 0, name);
                         });
        QString error;
        if (!handover.listen(telvarin::platform::runtimeObjectPath(QStringLiteral("QWX-Handover")), &error))
            std::fprintf(stderr, "telvarin: no hand-over channel: %s\n", qPrintable(error));
    }

    const int rc = app.exec();
    handover.close();
    const bool saved = viewer.Shutdown();
    return rc != 0 ? rc : (saved ? 0 : 1);
}
