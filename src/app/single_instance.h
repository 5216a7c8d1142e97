#pragma once
// Who this start is: the first instance (it takes the lock and listens for
// hand-overs at once, before anything else is built), a second one (it hands
// its first argument over and ends), or, when the hand-over cannot be made,
// an instance of its own that opens the path itself.
//
// A second start never loses its path:
//   - the first instance listens right after taking the lock, on a thread of
//     its own, and queues what arrives until its window exists;
//   - a second start that finds no listener tries the lock again (the first
//     copy may be ending) for up to kClaimWaitMs;
//   - a listener that does not answer in time, or one that is not this
//     program, is reported on standard error and the path is opened here.
//
// Thread: the main thread, before the application object exists.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/handover_channel.h"
#include "platform/instance_lock.h"

namespace telvarin {

// How long a start keeps trying to reach the running copy or to take its
// place, milliseconds.
inline constexpr int kClaimWaitMs = 8000;

struct InstanceClaim {
    enum class Role {
        First,       // lock held, server listening: build the window
        HandedOver,  // the running copy took the argument: end now
        Nothing,     // a second start without an argument: end now
        Alone,       // no hand-over possible: build a window without the lock
    };
    Role role = Role::Alone;
    std::unique_ptr<platform::InstanceLock> lock;      // held when First
    std::unique_ptr<platform::HandoverServer> server;  // listening when First (may be null: no socket)
};

// Where the lock file and the socket live.
struct InstancePaths {
    QString lock;
    QString socket;
};
InstancePaths defaultInstancePaths();

// The message a second start sends for its first argument: an option word
// (compared without regard to the case of a to z) as typed, anything else
// made absolute against cwd, in the name's own bytes.
QByteArray handoverMessage(const QString& firstArgument, const QString& cwd);

// Claims the instance for a start with `args` (program name excluded).
// Messages about failures go to standard error.
InstanceClaim claimInstance(const QStringList& args, const QString& cwd, const InstancePaths& paths,
                            int waitMs = kClaimWaitMs);

} // namespace telvarin
