#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/handover_channel.h"
#include "platform/instance_lock.h"

namespace {

using namespace telvarin::platform;

TEST(InstanceLock, OneHolderAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QWX-Mutex");
    InstanceLock first, second;
    EXPECT_EQ(first.tryAcquire(path), InstanceLock::State::Acquired);
    EXPECT_EQ(second.tryAcquire(path), InstanceLock::State::HeldByOther);
    first.release();
    EXPECT_EQ(second.tryAcquire(path), InstanceLock::State::Acquired) << "a released lock is free again";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString link = dir.filePath("link");
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    InstanceLock third;
    EXPECT_EQ(third.tryAcquire(link), InstanceLock::State::Unavailable) << "a symbolic link is refused";
}

// What a server received, gathered from its thread.
struct Inbox {
    std::mutex m;
    std::vector<QByteArray> messages;
    QStringList rejected;
    void attach(HandoverServer& server) {
        server.setSink([this](const QByteArray& msg) {
            std::lock_guard lock(m);
            messages.push_back(msg);
        });
        server.setRejectReport([this](const QString& why) {
            std::lock_guard lock(m);
            rejected << why;
        });
    }
    std::vector<QByteArray> got() {
        std::lock_guard lock(m);
        return messages;
    }
    QStringList refused() {
        std::lock_guard lock(m);
        return rejected;
    }
};

bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int i = 0; i < ms / 10 && !done(); ++i) ::usleep(10000);
    return done();
}

struct MessageCase {
    const char* name;
    QByteArray sent;
    QByteArray received;
};

TEST(Handover, DeliversOneNamePerConnection) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the socket is private";

    const MessageCase cases[] = {
        {"a path", "/fotos/a b/ñandú.jpg", "/fotos/a b/ñandú.jpg"},
        {"bytes that are not UTF-8", "/fotos/caf\xe9.jpg", "/fotos/caf\xe9.jpg"},
        {"option word", "-AUTORUN", "-AUTORUN"},
        {"empty", "", ""},
        {"255 bytes fit", QByteArray(255, 'a'), QByteArray(255, 'a')},
        {"256 bytes arrive empty", QByteArray(256, 'a'), ""},
    };
    // Sent before any sink is attached (the window is still being built):
    // answered at once and queued, in order.
    for (const auto& c : cases) EXPECT_EQ(sendHandover(socket, c.sent), HandoverResult::Delivered) << c.name;
    Inbox inbox;
    inbox.attach(server);
    const auto got = inbox.got();
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].received) << cases[i].name;
}

// Many files opened at once from a file manager are many starts at once.
TEST(Handover, ManySendersAtOnceAllLand) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    Inbox inbox;
    inbox.attach(server);
    std::vector<std::future<HandoverResult>> senders;
    for (int i = 0; i < 32; ++i)
        senders.push_back(std::async(std::launch::async, [&, i] {
            return sendHandover(socket, "/f/" + QByteArray::number(i) + ".jpg");
        }));
    for (auto& f : senders) EXPECT_EQ(f.get(), HandoverResult::Delivered);
    auto got = inbox.got();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got.size(), 32u);
    EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
}

// A listener that is closing answers nobody: the sender learns there is no
// server (and tries the lock again), and whatever was queued is handed back.
TEST(Handover, ClosingHandsBackWhatWasNeverDelivered) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    ASSERT_EQ(sendHandover(socket, "/a.jpg"), HandoverResult::Delivered);
    const auto left = server.close();
    EXPECT_EQ(left, std::vector<QByteArray>{"/a.jpg"});
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_EQ(sendHandover(socket, "/b.jpg"), HandoverResult::NoServer);
}

TEST(Handover, NoServer) {
    QTemporaryDir dir;
    EXPECT_EQ(sendHandover(dir.filePath("QWX-Handover"), "/a.jpg"), HandoverResult::NoServer);
    EXPECT_EQ(sendHandover(dir.filePath(QString(200, 'x')), "/a.jpg"), HandoverResult::Failed)
        << "a path too long for a socket";
}

QString python() {
    return QStandardPaths::findExecutable("python3");
}

// Another program connecting to the viewer is refused before it can send.
TEST(Handover, ReceiverRefusesAnotherProgram) {
    if (python().isEmpty()) GTEST_SKIP() << "python3 not installed";
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    Inbox inbox;
    inbox.attach(server);
    QProcess p;
    p.start(python(), {"-c",
                       "import socket,sys\n"
                       "s=socket.socket(socket.AF_UNIX)\n"
                       "s.connect(sys.argv[1])\n"
                       "s.sendall(b'/etc/passwd')\n"
                       "s.shutdown(socket.SHUT_WR)\n"
                       "s.recv(1)\n",
                       socket});
    ASSERT_TRUE(waitUntil([&] { return !inbox.refused().isEmpty(); }));
    EXPECT_TRUE(inbox.refused().first().contains("another program"));
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_TRUE(inbox.got().empty());
}

// A program posing as the viewer gets nothing.
TEST(Handover, SenderRefusesAnotherProgram) {
    if (python().isEmpty()) GTEST_SKIP() << "python3 not installed";
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    const QString log = dir.filePath("got");
    const QString ready = dir.filePath("ready");
    QProcess p;
    p.start(python(), {"-c",
                       "import socket,sys\n"
                       "s=socket.socket(socket.AF_UNIX)\n"
                       "s.bind(sys.argv[1]); s.listen(1)\n"
                       "open(sys.argv[3],'w').close()\n"
                       "c,_=s.accept()\n"
                       "c.settimeout(3)\n"
                       "data=b''\n"
                       "try:\n"
                       "  while True:\n"
                       "    b=c.recv(100)\n"
                       "    if not b: break\n"
                       "    data+=b\n"
                       "except Exception: pass\n"
                       "open(sys.argv[2],'wb').write(data)\n",
                       socket, log, ready});
    // Ready once it listens (the socket file alone appears before that).
    for (int i = 0; i < 1000 && !QFile::exists(ready); ++i) ::usleep(10000);
    ASSERT_TRUE(QFile::exists(ready));
    EXPECT_EQ(sendHandover(socket, "/fotos/secreto.jpg"), HandoverResult::PeerRejected);
    ASSERT_TRUE(p.waitForFinished(10000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray()) << "not one byte of the path went out";
}

// A client that connects and says nothing is dropped; the server goes on.
TEST(Handover, SilentClientIsDropped) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("QWX-Handover");
    HandoverServer server;
    ASSERT_TRUE(server.listen(socket));
    Inbox inbox;
    inbox.attach(server);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(socket);
    memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Meanwhile the others are served.
    EXPECT_EQ(sendHandover(socket, "/x.jpg"), HandoverResult::Delivered);
    ::usleep((kHandoverWaitMs + 300) * 1000);
    char b;
    EXPECT_EQ(::recv(fd, &b, 1, MSG_DONTWAIT), 0) << "closed by the server, unanswered";
    ::close(fd);
    EXPECT_EQ(inbox.got(), std::vector<QByteArray>{"/x.jpg"});
}

} // namespace
