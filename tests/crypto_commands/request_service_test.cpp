// The file-request service as another program of the user meets it: the
// shared block and the client's own blocks are made and read here with
// shm_open and mmap from the documented layout, and the socket is spoken to
// in frames; nothing of the service's own code is called but its start, stop
// and the timer that polls.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <malloc.h>

#include "crypto/commands/request_service.h"
#include "fixtures.h"
#include "state/crypto_state.h"

namespace {

using namespace telvarin;
using namespace telvarin::crypto;
using namespace telvarin::crypto::test;

// The layout, as a client's author reads it.
constexpr std::size_t kArea = 1552;
constexpr std::size_t kState = 0;
std::size_t pathField(int slot) { return 4 + 256 * static_cast<std::size_t>(slot); }
std::size_t nameField(int slot) { return 772 + 256 * static_cast<std::size_t>(slot); }
std::size_t sizeField(int slot) { return 1540 + 4 * static_cast<std::size_t>(slot); }
enum { frIdle = 0, frRequest = 1, frDone = 2, frFailed = 3, frNoPassword = 4 };
constexpr std::uint32_t kUntouched = 0xA5A5A5A5;
constexpr std::uint32_t kBSize = (3u << 19) + 1;
constexpr std::size_t kBlock = 2u << 20;

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void putLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A named block mapped by this "client".
struct Mapped {
    std::string name;
    int fd = -1;
    unsigned char* p = nullptr;
    std::size_t size = 0;

    static Mapped create(const std::string& name, std::size_t size, mode_t mode = 0600) {
        Mapped m;
        m.name = name;
        m.fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        EXPECT_GE(m.fd, 0) << name;
        ::fchmod(m.fd, mode);
        EXPECT_EQ(::ftruncate(m.fd, static_cast<off_t>(size)), 0);
        m.map(size);
        std::memset(m.p, 0xEE, size);
        return m;
    }
    static Mapped open(const std::string& name) {
        Mapped m;
        m.name = name;
        m.fd = ::shm_open(name.c_str(), O_RDWR, 0);
        if (m.fd >= 0) m.map(kArea);
        return m;
    }
    void map(std::size_t n) {
        size = n;
        void* v = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        p = v == MAP_FAILED ? nullptr : static_cast<unsigned char*>(v);
    }
    bool ok() const { return p != nullptr; }
    ~Mapped() {
        if (p) ::munmap(p, size);
        if (fd >= 0) ::close(fd);
    }
    Mapped() = default;
    Mapped(Mapped&& o) noexcept : name(o.name), fd(o.fd), p(o.p), size(o.size) {
        o.fd = -1;
        o.p = nullptr;
    }
};

void putText(unsigned char* field, const std::string& text) {
    field[0] = static_cast<unsigned char>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

class FileRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        prefix_ = "/telvarin-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        block_ = prefix_ + "-service";
        plainA_ = Pattern(5000, 1);
        plainB_ = Pattern(kBSize, 2);  // more than one of the container's chunks
        a_ = encryptedFile(dir_.path(), "a.jpg", plainA_).toStdString();
        b_ = encryptedFile(dir_.path(), "b.jpg", plainB_).toStdString();
        poll_.setInterval(10);
        service_ = std::make_unique<RequestService>(crypto_, &poll_, QByteArray::fromStdString(block_));
        QObject::connect(&poll_, &QTimer::timeout, [this] { service_->PollRequests(); });
    }
    void TearDown() override {
        service_.reset();
        for (const std::string& n : made_) ::shm_unlink(n.c_str());
    }

    // A client's receiving block.
    Mapped clientBlock(const std::string& suffix, std::size_t size, mode_t mode = 0600) {
        made_.push_back(prefix_ + suffix);
        return Mapped::create(prefix_ + suffix, size, mode);
    }

    void enterPassword(const char* p = kClave) {
        crypto_.folderPassword = Password::FromCp1252(p);
        service_->StartRequestService();
    }

    // Fills the requested (path, block name; empty for none), size fields set to
    // kUntouched, the state last; waits for a final state and returns it.
    int request(Mapped& area, const std::array<std::pair<std::string, std::string>, 3>& requested) {
        for (int s = 0; s < 3; ++s) {
            putText(area.p + pathField(s), requested[static_cast<std::size_t>(s)].first);
            putText(area.p + nameField(s), requested[static_cast<std::size_t>(s)].second);
            putLe32(area.p + sizeField(s), kUntouched);
        }
        putLe32(area.p + kState, frRequest);
        QElapsedTimer t;
        t.start();
        while (le32(area.p + kState) == frRequest && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return static_cast<int>(le32(area.p + kState));
    }

    QTemporaryDir dir_;
    std::string prefix_, block_, a_, b_;
    std::vector<uint8_t> plainA_, plainB_;
    std::vector<std::string> made_;
    CryptoState crypto_;
    QTimer poll_;
    std::unique_ptr<RequestService> service_;
};

bool holds(const Mapped& m, const std::vector<uint8_t>& bytes) {
    return m.size >= bytes.size() && std::memcmp(m.p, bytes.data(), bytes.size()) == 0;
}

TEST_F(FileRequests, BlockExistsOnlyWhileAPasswordIsHeld) {
    service_->StartRequestService();
    EXPECT_FALSE(Mapped::open(block_).ok()) << "no password: no block";
    enterPassword();
    {
        Mapped area = Mapped::open(block_);
        ASSERT_TRUE(area.ok());
        struct stat st {};
        ASSERT_EQ(::fstat(area.fd, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, static_cast<off_t>(kArea));
        EXPECT_EQ(le32(area.p + kState), static_cast<std::uint32_t>(frIdle));
    }
    service_->StopRequestService();
    EXPECT_FALSE(Mapped::open(block_).ok()) << "the name goes with the service";
}

TEST_F(FileRequests, SlotsServedInOrderUntilOneFails) {
    enterPassword();
    Mapped area = Mapped::open(block_);
    ASSERT_TRUE(area.ok());
    const std::vector<uint8_t>* const A = &plainA_;
    const std::vector<uint8_t>* const B = &plainB_;
    struct Case {
        const char* name;
        std::array<std::pair<std::string, std::string>, 3> requested;  // block names get the prefix
        int state;
        std::array<std::uint32_t, 3> sizes;
        std::array<const std::vector<uint8_t>*, 3> received;  // nullptr: the block is untouched
    };
    const std::string missing = dir_.path().toStdString() + "/nada.jpg_";
    const Case cases[] = {
        {"slot 2 alone", {{{"", ""}, {a_, "-r2"}, {"", ""}}}, frDone, {kUntouched, 5000, kUntouched},
         {nullptr, A, nullptr}},
        {"all three", {{{a_, "-r1"}, {b_, "-r2"}, {a_, "-r3"}}}, frDone, {5000, kBSize, 5000}, {A, B, A}},
        {"a missing file in slot 1 stops the request", {{{missing, "-r1"}, {a_, "-r2"}, {"", ""}}}, frFailed,
         {0, kUntouched, kUntouched}, {nullptr, nullptr, nullptr}},
        {"a block too small fails its slot", {{{a_, "-r1"}, {b_, "-small"}, {a_, "-r3"}}}, frFailed,
         {5000, 0, kUntouched}, {A, nullptr, nullptr}},
        {"a block open to others is refused", {{{a_, "-open"}, {"", ""}, {"", ""}}}, frFailed,
         {0, kUntouched, kUntouched}, {nullptr, nullptr, nullptr}},
        {"a path without a block name is no request", {{{a_, ""}, {"", "-r2"}, {"", ""}}}, frDone,
         {kUntouched, kUntouched, kUntouched}, {nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& n : made_) ::shm_unlink(n.c_str());
        made_.clear();
        Mapped r1 = clientBlock("-r1", kBlock), r2 = clientBlock("-r2", kBlock), r3 = clientBlock("-r3", kBlock);
        Mapped small = clientBlock("-small", kBSize - 1);
        Mapped open = clientBlock("-open", kBlock, 0644);
        auto requested = c.requested;
        for (auto& s : requested)
            if (!s.second.empty()) s.second = prefix_ + s.second;
        EXPECT_EQ(request(area, requested), c.state);
        const Mapped* blocks[3] = {&r1, &r2, &r3};
        for (int s = 0; s < 3; ++s) {
            const auto i = static_cast<std::size_t>(s);
            EXPECT_EQ(le32(area.p + sizeField(s)), c.sizes[i]) << "size of slot " << s + 1;
            if (c.received[i]) {
                EXPECT_TRUE(holds(*blocks[s], *c.received[i])) << "block of slot " << s + 1;
            } else {
                EXPECT_EQ(blocks[s]->p[0], 0xEE) << "block of slot " << s + 1;
            }
        }
        // Nothing written into, nor past, a block that was too small or refused.
        EXPECT_EQ(small.p[0], 0xEE);
        EXPECT_EQ(small.p[small.size - 1], 0xEE);
        EXPECT_EQ(open.p[0], 0xEE);
        struct stat st {};
        ASSERT_EQ(::fstat(small.fd, &st), 0);
        EXPECT_EQ(st.st_size, kBSize - 1) << "never grown";
    }
}

TEST_F(FileRequests, NoPasswordAnswersSo) {
    enterPassword();
    Mapped area = Mapped::open(block_);
    ASSERT_TRUE(area.ok());
    Mapped r2 = clientBlock("-r2", kBlock);
    // A listing that forgets the password leaves the service running.
    crypto_.folderPassword.Clear();
    EXPECT_EQ(request(area, {{{"", ""}, {a_, prefix_ + "-r2"}, {"", ""}}}), frNoPassword);
    EXPECT_EQ(le32(area.p + sizeField(1)), kUntouched);
    EXPECT_EQ(r2.p[0], 0xEE);
}

// A client that keeps the block open across the viewer's password prompts
// (each restarts the service) is still served; a request it made just before
// a restart waits for the next tick instead of being wiped.
TEST_F(FileRequests, BlockKeptWhileTheServiceRuns) {
    enterPassword();
    Mapped area = Mapped::open(block_);
    ASSERT_TRUE(area.ok());
    Mapped r1 = clientBlock("-r1", kBlock);
    service_->StartRequestService();  // another prompt
    EXPECT_EQ(request(area, {{{a_, prefix_ + "-r1"}, {"", ""}, {"", ""}}}), frDone) << "served through the old mapping";
    EXPECT_TRUE(holds(r1, plainA_));

    poll_.stop();
    putText(area.p + pathField(0), a_);
    putText(area.p + nameField(0), prefix_ + "-r1");
    putLe32(area.p + kState, frRequest);
    service_->StartRequestService();
    EXPECT_EQ(le32(area.p + kState), static_cast<std::uint32_t>(frRequest)) << "the waiting request is kept";
    service_->PollRequests();
    EXPECT_EQ(le32(area.p + kState), static_cast<std::uint32_t>(frDone));

    // Forgetting the password takes the block and its name away.
    service_->StopRequestService();
    EXPECT_FALSE(Mapped::open(block_).ok());
}

// The names of shared blocks are the whole machine's: another user may hold
// the service's. The service then stays off and says so once.
TEST_F(FileRequests, BlockNameHeldByAnotherUserIsSaidOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a block for another user";
    const int fd = ::shm_open(block_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    ::close(fd);
    made_.push_back(block_);
    QSignalSpy said(service_.get(), &RequestService::blockRefused);
    enterPassword();
    service_->StartRequestService();
    service_->StartRequestService();
    EXPECT_FALSE(service_->running());
    ASSERT_EQ(said.count(), 1);
    EXPECT_TRUE(said.at(0).at(0).toString().contains("another user")) << said.at(0).at(0).toString().toStdString();
}

TEST_F(FileRequests, WrongPasswordFailsTheSlot) {
    enterPassword("otra");
    Mapped area = Mapped::open(block_);
    ASSERT_TRUE(area.ok());
    Mapped r1 = clientBlock("-r1", kBlock);
    EXPECT_EQ(request(area, {{{a_, prefix_ + "-r1"}, {"", ""}, {"", ""}}}), frFailed);
    EXPECT_EQ(le32(area.p + sizeField(0)), 0u);
    EXPECT_EQ(r1.p[0], 0xEE);
}

// ---- the socket --------------------------------------------------------------

class Socket : public FileRequests {
protected:
    void SetUp() override {
        FileRequests::SetUp();
        path_ = dir_.path() + "/QEB_FileRequest";
        ASSERT_TRUE(service_->listen(path_));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    void TearDown() override {
        ::close(fd_);
        FileRequests::TearDown();
    }

    void send(std::uint32_t kind, const std::string& bytes) {
        unsigned char header[8];
        putLe32(header, kind);
        putLe32(header + 4, static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(::write(fd_, header, 8), 8);
        if (!bytes.empty()) {
            ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
    }

    // The next answer frame: kind and bytes.
    std::pair<std::uint32_t, std::vector<uint8_t>> receive() {
        std::vector<uint8_t> in;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            unsigned char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) in.insert(in.end(), buf, buf + n);
            if (in.size() >= 8 && in.size() >= 8 + le32(in.data() + 4)) {
                const std::uint32_t length = le32(in.data() + 4);
                return {le32(in.data()), std::vector<uint8_t>(in.begin() + 8, in.begin() + 8 + length)};
            }
        }
        ADD_FAILURE() << "no answer";
        return {};
    }

    std::uint32_t word(const std::vector<uint8_t>& b) { return b.size() == 4 ? le32(b.data()) : 0xFFFFFFFF; }

    QString path_;
    int fd_ = -1;
};

TEST_F(Socket, PasswordQueryFollowsThePassword) {
    send(7993, "");
    auto [kind, bytes] = receive();
    EXPECT_EQ(kind, 7993u);
    EXPECT_EQ(word(bytes), 0u) << "no password yet";
    enterPassword();
    send(7993, "");
    std::tie(kind, bytes) = receive();
    EXPECT_EQ(word(bytes), 69u);
    crypto_.folderPassword.Clear();  // "Olvidar Password"
    send(7993, "");
    std::tie(kind, bytes) = receive();
    EXPECT_EQ(word(bytes), 0u);
}

TEST_F(Socket, FileRequestsOnOneConnection) {
    enterPassword();
    const std::string missing = dir_.path().toStdString() + "/nada.jpg_";
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::string bytes;
        std::uint32_t answerKind;
        const std::vector<uint8_t>* plain;  // nullptr: uint32 0
    } cases[] = {
        {"a file", 7994, b_, 7995, &plainB_},
        {"a path ending with a zero byte", 7994, a_ + std::string(1, '\0'), 7995, &plainA_},
        {"a missing file", 7994, missing, 7994, nullptr},
        {"another kind", 4242, a_, 4242, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.kind, c.bytes);
        const auto [kind, bytes] = receive();
        EXPECT_EQ(kind, c.answerKind);
        if (c.plain) {
            EXPECT_EQ(bytes, *c.plain);
        } else {
            EXPECT_EQ(word(bytes), 0u);
        }
    }
}

// ---- the socket against a client that does not play fair -------------------

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void pumpEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class BoundedSocket : public Socket {
protected:
    void SetUp() override {
        FileRequests::SetUp();
        platform::FrameServerLimits limits;
        limits.idleMs = 600;
        service_ = std::make_unique<RequestService>(crypto_, &poll_, QByteArray::fromStdString(block_), limits);
        path_ = dir_.path() + "/QEB_FileRequest";
        ASSERT_TRUE(service_->listen(path_));
        fd_ = connectClient();
        ASSERT_GE(fd_, 0);
    }
    int connectClient() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path_.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
};

// A thousand requests for a large file whose answers are never read: the
// viewer holds an answer or two, not a thousand, and another client is
// answered meanwhile.
TEST_F(BoundedSocket, PipelinedRequestsWithoutReadingStayBounded) {
    enterPassword();
    const std::vector<uint8_t> plain = Pattern(1 << 20, 3);
    const std::string big = encryptedFile(dir_.path(), "big.jpg", plain).toStdString();
    // Each request padded past its path's final zero byte, so that the burst
    // is larger than a socket's buffers.
    const std::string request = big + std::string(1, '\0') + std::string(2000, 'x');
    std::string burst;
    for (int i = 0; i < 1000; ++i) {
        unsigned char header[8];
        putLe32(header, 7994);
        putLe32(header + 4, static_cast<std::uint32_t>(request.size()));
        burst.append(reinterpret_cast<const char*>(header), 8);
        burst += request;
    }
    const std::size_t before = heapInUse();
    std::size_t written = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500) {
        const ssize_t n = ::send(fd_, burst.data() + written, burst.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) written += static_cast<std::size_t>(n);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::size_t grown = heapInUse() - std::min(before, heapInUse());
    EXPECT_LT(grown, 16u << 20) << "bytes held for unread answers";
    EXPECT_LT(written, burst.size()) << "the server stopped reading requests it could not answer yet";

    int other = connectClient();
    ASSERT_GE(other, 0);
    std::swap(fd_, other);
    send(7993, "");
    QElapsedTimer answered;
    answered.start();
    const auto [kind, bytes] = receive();
    EXPECT_EQ(kind, 7993u);
    EXPECT_EQ(word(bytes), 69u);
    EXPECT_LT(answered.elapsed(), 2000) << "the other client waited";
    std::swap(fd_, other);
    ::close(other);
}

// A file larger than the cap gets the failure answer at once, without being
// read into memory.
TEST_F(BoundedSocket, FileOverTheCapIsRefusedUnread) {
    enterPassword();
    const QString huge = dir_.path() + "/huge.jpg_";
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(static_cast<qint64>(kMaxAnswerBytes + kTrailerBytes + 1)));  // sparse
    }
    const std::size_t before = heapInUse();
    send(7994, huge.toStdString());
    const auto [kind, bytes] = receive();
    EXPECT_EQ(kind, 7994u);
    EXPECT_EQ(word(bytes), 0u);
    EXPECT_LT(heapInUse() - std::min(before, heapInUse()), 16u << 20);
}

// A connection on which nothing happens is closed.
TEST_F(BoundedSocket, IdleConnectionIsClosed) {
    pumpEvents(1500);
    char b;
    EXPECT_EQ(::recv(fd_, &b, 1, MSG_DONTWAIT), 0) << "closed by the server";
}

} // namespace
