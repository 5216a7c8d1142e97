// Who a start is: first, a second one that hands over, or one that can do
// neither and ends after saying why (never a second copy). In one process: a second flock on the same file conflicts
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
    static QByteArray p(const QString& path) { return platform::encodePath(path); }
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

// A start that cannot hand its path over ends with the reason; it never
// becomes a second copy. Each case: what stands at the socket's name while
// the first copy holds the lock.
struct RefusalCase {
    const char* name;
    bool listenWithoutAccepting;  // a stopped copy: takes the connection, never answers
    InstanceClaim::Refusal refusal;
};

TEST_F(Claims, AStartThatCannotHandOverIsRefused) {
    const RefusalCase cases[] = {
        {"nobody listens for the whole wait", false, InstanceClaim::Refusal::NoListener},
        {"the listener never answers", true, InstanceClaim::Refusal::NotAnswered},
    };
    for (const auto& c : cases) {
        InstanceClaim first = claimInstance({}, "/", paths_);
        ASSERT_EQ(first.role, Role::First) << c.name;
        first.server->close();
        int fd = -1;
        if (c.listenWithoutAccepting) {
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray path = p(paths_.socket);
            memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ASSERT_EQ(::listen(fd, 8), 0);
        }
        const InstanceClaim second = claimInstance({"/fotos/a.jpg"}, "/", paths_, 300);
        EXPECT_EQ(second.role, Role::Refused) << c.name;
        EXPECT_EQ(second.refusal, c.refusal) << c.name;
        EXPECT_FALSE(second.lock) << c.name;
        EXPECT_FALSE(refusalLine(second).isEmpty());
        EXPECT_TRUE(refusalBoxText(second, "/fotos/a.jpg").contains("/fotos/a.jpg")) << c.name;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(p(paths_.socket).constData());
        }
    }
}

// A lock that cannot be taken at all (someone else's file, a link) proves
// nothing about other copies: the start ends rather than run unguarded.
TEST_F(Claims, UnusableLockRefusesEvenWithoutAnArgument) {
    ASSERT_EQ(::symlink("/dev/null", p(paths_.lock).constData()), 0);
    for (const QStringList& args : {QStringList{}, QStringList{"/fotos/a.jpg"}}) {
        const InstanceClaim claim = claimInstance(args, "/", paths_, 300);
        EXPECT_EQ(claim.role, Role::Refused);
        EXPECT_EQ(claim.refusal, InstanceClaim::Refusal::LockUnavailable);
    }
}

} // namespace
