#include "app/single_instance.h"

#include <cstdio>

#include <QElapsedTimer>
#include <QThread>

#include "app/shell.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace telvarin {
namespace {

using platform::HandoverResult;
using platform::InstanceLock;

constexpr int kRetryPauseMs = 50;

const char* describe(HandoverResult r) {
    switch (r) {
    case HandoverResult::Delivered: return "delivered";
    case HandoverResult::NoServer: return "no running copy listens";
    case HandoverResult::PeerRejected: return "the listener is not this program";
    case HandoverResult::NotAnswered: return "the running copy does not answer";
    case HandoverResult::Failed: return "the hand-over socket failed";
    }
    return "?";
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
        if (state == InstanceLock::State::Unavailable) {
            std::fprintf(stderr, "telvarin: the instance lock %s cannot be taken; running without it\n",
                         qPrintable(platform::displayText(paths.lock)));
            claim.role = InstanceClaim::Role::Alone;
            return claim;
        }
        // Another copy runs. Without an argument there is nothing to hand over
        // and nothing to show.
        if (!hasArgument) {
            claim.role = InstanceClaim::Role::Nothing;
            return claim;
        }
        const int left = static_cast<int>(std::max<qint64>(0, waitMs - waited.elapsed()));
        const HandoverResult r = platform::sendHandover(paths.socket, message, std::max(left, 1));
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
        std::fprintf(stderr, "telvarin: the path could not be handed to the running copy (%s); opening it here\n",
                     describe(r));
        claim.role = InstanceClaim::Role::Alone;
        return claim;
    }
}

} // namespace telvarin
