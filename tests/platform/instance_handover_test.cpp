#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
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

// The sender blocks until the receiver closes, so it runs on a thread of its
// own while this thread runs the receiver's event loop.
HandoverResult sendAndServe(const QString& socket, const QByteArray& message, QSignalSpy* waitFor) {
    auto result = std::async(std::launch::async, [&] { return sendHandover(socket, message); });
    if (waitFor) {
        EXPECT_TRUE(waitFor->count() > 0 || waitFor->wait(5000));
    }
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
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
        {"option word", "-AUTORUN", "-AUTORUN"},
        {"empty", "", ""},
        {"255 bytes fit", QByteArray(255, 'a'), QByteArray(255, 'a')},
        {"256 bytes arrive empty", QByteArray(256, 'a'), ""},
    };
    for (const auto& c : cases) {
        QSignalSpy spy(&server, &HandoverServer::received);
        EXPECT_EQ(sendAndServe(socket, c.sent, &spy), HandoverResult::Delivered) << c.name;
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.at(0).at(0).toByteArray(), c.received) << c.name;
    }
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
    QSignalSpy got(&server, &HandoverServer::received);
    QSignalSpy refused(&server, &HandoverServer::rejected);
    QProcess p;
    p.start(python(), {"-c",
                       "import socket,sys\n"
                       "s=socket.socket(socket.AF_UNIX)\n"
                       "s.connect(sys.argv[1])\n"
                       "s.sendall(b'/etc/passwd')\n"
                       "s.shutdown(socket.SHUT_WR)\n"
                       "s.recv(1)\n",
                       socket});
    ASSERT_TRUE(refused.wait(5000));
    EXPECT_TRUE(refused.at(0).at(0).toString().contains("another program"));
    ASSERT_TRUE(p.waitForFinished(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(got.count(), 0);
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
    QSignalSpy spy(&server, &HandoverServer::received);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(socket);
    memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    QTest::qWait(kHandoverWaitMs + 300);
    char b;
    EXPECT_EQ(::recv(fd, &b, 1, MSG_DONTWAIT), 0) << "closed by the server";
    ::close(fd);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(sendAndServe(socket, "/x.jpg", &spy), HandoverResult::Delivered);
}

} // namespace
