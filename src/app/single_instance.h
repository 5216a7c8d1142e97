#pragma once
// Who this start is: the first instance (it takes the lock and listens for
// hand-overs at once, before anything else is built), a second one (it hands
// its first argument over and ends), or one that can do neither and ends
// after saying why. One copy per user runs at all times: two copies would
// save the settings over each other.
//
// A second start never loses its path silently:
//   - the first instance listens right after taking the lock, on a thread of
//     its own, and queues what arrives until its window exists;
//   - a second start that finds no listener tries the lock again (the first
//     copy may be ending) for up to kClaimWaitMs;
//   - a listener that does not answer in time, or one that is not this
//     program, ends the start with a refusal: the caller tells the user.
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
        Refused,     // neither first nor handed over: say why (refusal) and end
    };
    // Why a start was refused.
    enum class Refusal {
        None,
        NoRuntimeFolder,  // no private place for the lock and the socket
        LockUnavailable,  // the lock file cannot be opened or is not ours
        NoListener,       // the lock is held but nobody listens, for the whole wait
        NotAnswered,      // the running copy took the path but did not answer in time
        NotThisProgram,   // the listener is another program
        ChannelFailed,    // any other failure of the socket
    };
    Role role = Role::Refused;
    Refusal refusal = Refusal::None;
    QString detail;                                    // the system's words, when there are any
    std::unique_ptr<platform::InstanceLock> lock;      // held when First
    std::unique_ptr<platform::HandoverServer> server;  // listening when First (may be null: no socket)
};

// What a refused start tells the user: one line for the terminal (English,
// as the program's other diagnostics), and the box's text in Spanish, naming
// the path that could not be handed over (empty: none).
QString refusalLine(const InstanceClaim& claim);
QString refusalBoxText(const InstanceClaim& claim, const QString& argument);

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
// Problems of the first instance's socket go to standard error; a refusal is
// the caller's to report.
InstanceClaim claimInstance(const QStringList& args, const QString& cwd, const InstancePaths& paths,
                            int waitMs = kClaimWaitMs);

} // namespace telvarin
