// Who a start is: first, a second one that hands over, or one that has to open
// its path itself. In one process: a second flock on the same file conflicts
// with the first as it would between two processes.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <mutex>

#include "app/single_instance.h"
#include "platform/native_path.h"

namespace {

using namespace telvarin;
using Role = InstanceClaim::Role;

struct MessageCase {
    const char* name;
    QString argument;
    QByteArray message;
};

TEST(SingleInstance, HandoverMessage) {
    const MessageCase cases[] = {
        {"option word as typed", "-fullScreen", "-fullScreen"},
        {"autorun as typed", "-AUTORUN", "-AUTORUN"},
        {"relative path made absolute", "fotos/a.jpg", "/home/ana/fotos/a.jpg"},
        {"folder keeps its separator", "fotos/", "/home/ana/fotos/"},
        {"an unknown option is a path", "-slideshow", "/home/ana/-slideshow"},
        {"bytes that are not UTF-8 pass through", platform::decodePath("/f/caf\xe9.jpg"), "/f/caf\xe9.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(handoverMessage(c.argument, "/home/ana"), c.message) << c.name;
}

class Claims : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        paths_ = {dir_.filePath("QWX-Mutex"), dir_.filePath("QWX-Handover")};
    }
    QTemporaryDir dir_;
    InstancePaths paths_;
};

TEST_F(Claims, FirstListensSecondHandsOverOrEnds) {
    InstanceClaim first = claimInstance({}, "/", paths_);
    ASSERT_EQ(first.role, Role::First);
    ASSERT_TRUE(first.server && first.server->listening());

    // Handed over before the window exists: kept until a sink is attached.
    EXPECT_EQ(claimInstance({"/fotos/a.jpg"}, "/", paths_).role, Role::HandedOver);
    std::mutex m;
    std::vector<QByteArray> got;
    first.server->setSink([&](const QByteArray& name) {
        std::lock_guard lock(m);
        got.push_back(name);
    });
    EXPECT_EQ(claimInstance({"b.jpg"}, "/otra", paths_).role, Role::HandedOver);
    EXPECT_EQ(claimInstance({}, "/", paths_).role, Role::Nothing) << "no argument: nothing to hand over";
    {
        std::lock_guard lock(m);
        EXPECT_EQ(got, (std::vector<QByteArray>{"/fotos/a.jpg", "/otra/b.jpg"}));
    }

    // The first one ends: the next start takes its place.
    first.server->close();
    first.lock.reset();
    InstanceClaim next = claimInstance({"/fotos/c.jpg"}, "/", paths_);
    EXPECT_EQ(next.role, Role::First);
}

// The lock is held but nobody listens (a copy hung before it could listen, or
// one whose listener is gone): after the wait the start opens its path itself.
TEST_F(Claims, NoListenerAfterTheWaitOpensItself) {
    InstanceClaim first = claimInstance({}, "/", paths_);
    ASSERT_EQ(first.role, Role::First);
    first.server->close();
    EXPECT_EQ(claimInstance({"/fotos/a.jpg"}, "/", paths_, 300).role, Role::Alone);
}

// A listener that takes the connection and never answers (a stopped process):
// the start gives up after its wait and opens the path itself.
TEST_F(Claims, ListenerThatNeverAnswersIsGivenUp) {
    InstanceClaim first = claimInstance({}, "/", paths_);
    ASSERT_EQ(first.role, Role::First);
    first.server->close();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = platform::encodePath(paths_.socket);
    memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);  // listens, never accepts
    EXPECT_EQ(claimInstance({"/fotos/a.jpg"}, "/", paths_, 300).role, Role::Alone);
    ::close(fd);
}

} // namespace
