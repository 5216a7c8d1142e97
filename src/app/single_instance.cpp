#include "app/single_instance.h"

#include <cstdio>
#include <utility>

#include <QElapsedTimer>
#include <QThread>

#include "app/app_text.h"
#include "app/shell.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace telvarin {
namespace {

using platform::HandoverResult;
using platform::InstanceLock;

constexpr int kRetryPauseMs = 50;

InstanceClaim::Refusal refusalOf(HandoverResult r) {
    switch (r) {
    case HandoverResult::NoServer: return InstanceClaim::Refusal::NoListener;
    case HandoverResult::PeerRejected: return InstanceClaim::Refusal::NotThisProgram;
    case HandoverResult::NotAnswered: return InstanceClaim::Refusal::NotAnswered;
    case HandoverResult::Delivered:
    case HandoverResult::Failed: break;
    }
    return InstanceClaim::Refusal::ChannelFailed;
}

InstanceClaim refused(InstanceClaim::Refusal why, QString detail = {}) {
    InstanceClaim claim;
    claim.role = InstanceClaim::Role::Refused;
    claim.refusal = why;
    claim.detail = std::move(detail);
    return claim;
}

std::unique_ptr<platform::HandoverServer> startServer(const QString& socket) {
    auto server = std::make_unique<platform::HandoverServer>();
    QString error;
    if (server->listen(socket, &error)) return server;
    std::fprintf(stderr, "telvarin: no hand-over channel (%s): %s\n", qPrintable(platform::displayText(socket)),
                 qPrintable(error));
    return nullptr;
}

} // namespace

InstancePaths defaultInstancePaths() {
    return {platform::runtimeObjectPath(QStringLiteral("QWX-Mutex")),
            platform::runtimeObjectPath(QStringLiteral("QWX-Handover"))};
}

QByteArray handoverMessage(const QString& firstArgument, const QString& cwd) {
    const QString upper = UpperOptionWord(firstArgument);
    if (upper == QLatin1String(kAutorunOption) || upper == QLatin1String(kFullScreenOption))
        return platform::encodePath(firstArgument);
    // The running copy works in another folder: a relative path is made
    // absolute here, where it was typed.
    return platform::encodePath(absoluteArgument(firstArgument, cwd));
}

namespace {

// Each refusal's reason, for the terminal (English, as the program's other
// diagnostics) and for the box (the program's text, in the user's language).
struct RefusalWords {
    InstanceClaim::Refusal refusal;
    const char* line;
    const char* box;
};
constexpr RefusalWords kRefusalWords[] = {
    {InstanceClaim::Refusal::NoRuntimeFolder, "no private folder for the instance lock",
     QT_TRANSLATE_NOOP("app", "no hay una carpeta privada para el bloqueo")},
    {InstanceClaim::Refusal::LockUnavailable, "the instance lock cannot be taken",
     QT_TRANSLATE_NOOP("app", "no se puede tomar el bloqueo de instancia")},
    {InstanceClaim::Refusal::NoListener, "the running copy does not listen",
     QT_TRANSLATE_NOOP("app", "la copia abierta no escucha")},
    {InstanceClaim::Refusal::NotAnswered, "the running copy does not answer",
     QT_TRANSLATE_NOOP("app", "la copia abierta no responde")},
    {InstanceClaim::Refusal::NotThisProgram, "the listener is not this program",
     QT_TRANSLATE_NOOP("app", "quien escucha no es este programa")},
    {InstanceClaim::Refusal::ChannelFailed, "the hand-over socket failed",
     QT_TRANSLATE_NOOP("app", "falló el canal entre las copias")},
};

const RefusalWords* wordsOf(InstanceClaim::Refusal refusal) {
    for (const RefusalWords& w : kRefusalWords)
        if (w.refusal == refusal) return &w;
    return nullptr;
}

} // namespace

QString refusalLine(const InstanceClaim& claim) {
    const RefusalWords* words = wordsOf(claim.refusal);
    if (!words) return {};
    QString why = QString::fromUtf8(words->line);
    if (!claim.detail.isEmpty()) why += QStringLiteral(" (") + claim.detail + QLatin1Char(')');
    return QStringLiteral("telvarin: another copy runs for this user and the path could not be handed to it: %1; "
                          "this start ends")
        .arg(why);
}

QString refusalBoxText(const InstanceClaim& claim, const QString& argument) {
    const RefusalWords* words = wordsOf(claim.refusal);
    if (!words) return {};
    const QString what = argument.isEmpty() ? QString() : QStringLiteral("\n\n") + platform::displayText(argument);
    // "%1": why; "%2": the path, on lines of its own.
    static const char kRefused[] =
        QT_TRANSLATE_NOOP("app", "Telvarin Graphic Viewer ya está abierto y no se le pudo pasar el archivo (%1).%2");
    return AppText(kRefused).arg(AppText(words->box), what);
}

InstanceClaim claimInstance(const QStringList& args, const QString& cwd, const InstancePaths& paths, int waitMs) {
    InstanceClaim claim;
    QElapsedTimer waited;
    waited.start();
    const bool hasArgument = !args.isEmpty() && !args.first().isEmpty();
    const QByteArray message = hasArgument ? handoverMessage(args.first(), cwd) : QByteArray();
    for (;;) {
        auto lock = std::make_unique<InstanceLock>();
        const InstanceLock::State state = lock->tryAcquire(paths.lock);
        if (state == InstanceLock::State::Acquired) {
            claim.role = InstanceClaim::Role::First;
            claim.lock = std::move(lock);
            claim.server = startServer(paths.socket);
            return claim;
        }
        // Without the lock nothing keeps a second copy from starting.
        if (state == InstanceLock::State::Unavailable)
            return refused(InstanceClaim::Refusal::LockUnavailable, platform::displayText(paths.lock));
        // Another copy runs. Without an argument there is nothing to hand over
        // and nothing to show.
        if (!hasArgument) {
            claim.role = InstanceClaim::Role::Nothing;
            return claim;
        }
        const int left = static_cast<int>(std::max<qint64>(0, waitMs - waited.elapsed()));
        const HandoverResult r =
            platform::sendHandover(paths.socket, message, std::max(left, 1), InstanceLock::holderOf(paths.lock));
        if (r == HandoverResult::Delivered) {
            claim.role = InstanceClaim::Role::HandedOver;
            return claim;
        }
        // No listener (it is starting or ending): the lock is tried again, so a
        // start during the first copy's shutdown becomes the first copy.
        if (r == HandoverResult::NoServer && waited.elapsed() < waitMs) {
            QThread::msleep(kRetryPauseMs);
            continue;
        }
        return refused(refusalOf(r));
    }
}

} // namespace telvarin
