// The local channels and the process under hostile local input: a full
// descriptor table, a squatter on a socket name with a full queue, a flood of
// refused connections, a main thread stuck in open(), a crash.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/burst_notice.h"
#include "platform/frame_server.h"
#include "platform/handover_channel.h"
#include "platform/termination_signals.h"

namespace {

using namespace telvarin::platform;
using namespace std::chrono_literals;

sockaddr_un addressOf(const QString& path) {
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    return addr;
}

// A client socket made now (a descriptor), connected later.
int clientSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool connectTo(int fd, const QString& path) {
    const sockaddr_un addr = addressOf(path);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

std::set<int> threadIds() {
    std::set<int> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
        ::closedir(d);
    }
    return ids;
}

// Processor time of one thread of this process, in clock ticks.
long threadTicks(int tid) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // Fields after the command name, which is in parentheses: utime is the
    // 14th field of the line, stime the 15th.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 12 ? rest[11].toLong() + rest[12].toLong() : -1;
}

long callingThreadMs() {
    rusage r {};
    ::getrusage(RUSAGE_THREAD, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
}

// Every free descriptor of the process taken, the limit lowered to what is
// open: the next accept() fails with EMFILE. Undone when it goes.
class FullDescriptorTable {
public:
    FullDescriptorTable() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int top = ::dup(0);
        fillers_.push_back(top);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(top + 1);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) fillers_.push_back(fd);
    }
    ~FullDescriptorTable() {
        for (int fd : fillers_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool full() const { return ::dup(0) < 0 && errno == EMFILE; }

private:
    rlimit saved_ {};
    std::vector<int> fillers_;
};

// The hand-over's receiver, on its own thread, with connections waiting
// that it cannot accept: it waits instead of waking again at once, and takes
// them once descriptors are free again.
TEST(HostileLocal, HandoverReceiverDoesNotSpinWithoutDescriptors) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    const std::set<int> before = threadIds();
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    std::set<int> after = threadIds();
    for (int id : before) after.erase(id);
    ASSERT_EQ(after.size(), 1u) << "the receiver's thread";
    const int receiver = *after.begin();

    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(clientSocket());
    long ticks = 0;
    {
        FullDescriptorTable table;
        ASSERT_TRUE(table.full());
        for (int fd : clients) ASSERT_TRUE(connectTo(fd, socket));
        const long start = threadTicks(receiver);
        std::this_thread::sleep_for(2s);
        ticks = threadTicks(receiver) - start;
    }
    EXPECT_LT(ticks, 10) << "processor time of the receiver in 2 s, in ticks";
    for (int fd : clients) ::close(fd);
    EXPECT_EQ(sendHandover(socket, "/a.jpg"), HandoverResult::Delivered) << "served again once descriptors are free";
}

// The file-request socket on the user-interface thread: the same.
TEST(HostileLocal, FrameServerDoesNotSpinWithoutDescriptors) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QEB_FileRequest");
    FrameServer server;
    server.setHandler([](const Frame& f, const FrameServer::Reply& reply) { reply(Frame{f.kind, {}}); });
    ASSERT_TRUE(server.listen(socket));
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(clientSocket());
    long ms = 0;
    {
        FullDescriptorTable table;
        ASSERT_TRUE(table.full());
        for (int fd : clients) ASSERT_TRUE(connectTo(fd, socket));
        const long start = callingThreadMs();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        ms = callingThreadMs() - start;
    }
    EXPECT_LT(ms, 100) << "processor time of the user-interface thread in 2 s";
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(server.connectionCount(), 3) << "accepted once descriptors are free";
    for (int fd : clients) ::close(fd);
}

// A program of the same user that holds the socket's name, listening with a
// full queue and never accepting: whoever meets it gives up at once instead
// of waiting in connect() for ever.
struct SquatCase {
    const char* name;
    std::function<bool(const QString& path)> meet;  // true: gave up as it should
};

TEST(HostileLocal, SquatterWithAFullQueueHoldsNobodyUp) {
    const SquatCase cases[] = {
        {"the request socket's start", [](const QString& path) {
             FrameServer server;
             QString error;
             return !server.listen(path, &error) && error.contains("in use");
         }},
        {"a second start's hand-over", [](const QString& path) {
             return sendHandover(path, "/a.jpg") == HandoverResult::Failed;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("sock");
        const int squatter = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = addressOf(path);
        ASSERT_EQ(::bind(squatter, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(squatter, 0), 0);
        std::vector<int> queued;
        for (int i = 0; i < 64; ++i) {
            const int fd = clientSocket();
            if (!connectTo(fd, path)) {
                ::close(fd);
                break;
            }
            queued.push_back(fd);
        }
        auto met = std::async(std::launch::async, [&] { return c.meet(path); });
        const bool returned = met.wait_for(3s) == std::future_status::ready;
        ::close(squatter);  // releases anyone still waiting in connect()
        EXPECT_TRUE(returned) << "held up";
        EXPECT_TRUE(met.get());
        for (int fd : queued) ::close(fd);
    }
}

// A flood of refused connections says so once per burst.
TEST(HostileLocal, RefusalsAreReportedOncePerBurst) {
    struct Step {
        int atMs;
        bool reported;
        int folded;  // when reported
    };
    const Step steps[] = {
        {0, true, 0},       // the first
        {10, false, 0},     // the same burst
        {1500, false, 0},   // still within 2 s of the one before
        {3400, false, 0},   // and again
        {6000, true, 3},    // a quiet spell: a new burst, with the count of the last
        {9000, true, 0},
    };
    BurstNotice notice;
    const auto t0 = BurstNotice::Clock::now();
    for (const Step& s : steps) {
        int folded = -1;
        EXPECT_EQ(notice.note(t0 + std::chrono::milliseconds(s.atMs), &folded), s.reported) << s.atMs;
        if (s.reported) {
            EXPECT_EQ(folded, s.folded) << s.atMs;
        }
    }
}

// The main thread stuck in open() of a FIFO: a termination signal still ends
// the process, after the watchdog's last words.
TEST(HostileLocal, TerminationEndsAProcessStuckInOpen) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("clip.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString marker = dir.filePath("last-words");
    QProcess p;
    p.start(QStringLiteral(TELVARIN_PROCESS_HELPER), {"stuck", fifo, marker});
    ASSERT_TRUE(p.waitForReadyRead(5000));
    ASSERT_EQ(p.readLine().trimmed(), "ready");
    std::this_thread::sleep_for(200ms);  // well inside open()
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(3000)) << "still running after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), kWatchdogExitCode);
    EXPECT_TRUE(QFile::exists(marker)) << "the last words ran";
    EXPECT_TRUE(p.readAllStandardError().contains("did not end within"));
}

// A crash of a guarded process leaves no core file, where the same crash of
// an unguarded one does.
TEST(HostileLocal, ACrashLeavesNoCoreFile) {
    QFile pattern("/proc/sys/kernel/core_pattern");
    if (!pattern.open(QIODevice::ReadOnly)) GTEST_SKIP() << "core pattern unknown";
    const QByteArray corePattern = pattern.readAll().trimmed();
    if (corePattern.startsWith('|') || corePattern.contains('/'))
        GTEST_SKIP() << "cores go elsewhere: " << corePattern.toStdString();
    for (const char* mode : {"unguarded", "guarded"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setChildProcessModifier([] {
            const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &any);
        });
        p.start(QStringLiteral(TELVARIN_PROCESS_HELPER), {"crash", mode});
        ASSERT_TRUE(p.waitForReadyRead(5000));
        const QByteArray said = p.readLine().trimmed();
        p.write("go\n");
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        const QStringList cores = QDir(dir.path()).entryList({"core*"}, QDir::Files);
        if (std::string(mode) == "unguarded") {
            EXPECT_EQ(said, "dumpable 1");
            if (cores.isEmpty()) GTEST_SKIP() << "this system writes no core file at all";
        } else {
            EXPECT_EQ(said, "dumpable 0");
            EXPECT_TRUE(cores.isEmpty()) << cores.join(' ').toStdString();
        }
    }
}

} // namespace
