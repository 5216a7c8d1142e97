// The temporary files of decrypted videos: their names, their creation, and
// a sweep that deletes leftovers but never what is in use, nor anything that
// is not the program's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/native_path.h"
#include "platform/shared_block.h"
#include "platform/temp_files.h"

namespace {

using namespace telvarin::platform;

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(encodePath(path).constData(), &st) == 0;
}

void make(const QString& path) {
    const int fd = ::open(encodePath(path).constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::close(fd);
}

TEST(TempFiles, NameIsPrefixTickAndTheSourcesExtension) {
    struct Case {
        const char* source;
        const char* name;
    } cases[] = {
        {"/v/clip.wmv_", "/p/msidtf1234.wmv_"},
        {"/v/clip.tar.avi", "/p/msidtf1234.avi"},
        {"/v.d/clip", "/p/msidtf1234"},   // a dot in a folder is no extension
        {"/v/.mp4", "/p/msidtf1234.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(TempNameFor("/p/msidtf", c.source, 1234), c.name) << c.source;
}

TEST(TempFiles, FreeNameSkipsOneThatExists) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.path() + "/msidtf";
    const QString first = FreeTempNameFor(prefix, "/v/a.avi");
    make(first);
    const QString second = FreeTempNameFor(prefix, "/v/a.avi");
    EXPECT_NE(first, second) << "a leftover with today's tick is never reused";
    EXPECT_FALSE(exists(second));
}

TEST(TempFiles, CreatedPrivateAndNeverOverAnotherName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/msidtf1.avi";
    const int fd = createPrivateFile(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(encodePath(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_LT(createPrivateFile(path), 0) << "an existing name";
    const QString link = dir.path() + "/msidtf2.avi";
    ASSERT_EQ(::symlink("/tmp/elsewhere", encodePath(link).constData()), 0);
    EXPECT_LT(createPrivateFile(link), 0) << "a link planted under the name";
    EXPECT_FALSE(exists("/tmp/elsewhere"));
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path() + "/telvarin";
        ASSERT_EQ(::mkdir(encodePath(folder_).constData(), 0700), 0);
        prefix_ = folder_ + "/msidtf";
    }
    QTemporaryDir dir_;
    QString folder_, prefix_;
};

TEST_F(Sweep, LeftoversGoWhatIsHeldStays) {
    make(prefix_ + "100.avi");            // a crash's leftover
    make(prefix_ + "200.mp4");            // held by the player
    make(folder_ + "/QEB_FileRequest");   // not of the prefix
    make(folder_ + "/.msidtf300.avi");    // hidden
    ASSERT_EQ(::mkdir(encodePath(prefix_ + "400.d").constData(), 0700), 0);  // a folder
    ASSERT_EQ(::symlink("/tmp", encodePath(prefix_ + "500.avi").constData()), 0);
    EXPECT_TRUE(SweepTempFiles(prefix_, {prefix_ + "200.mp4"})) << "something held is left";
    EXPECT_FALSE(exists(prefix_ + "100.avi"));
    for (const char* kept : {"/msidtf200.mp4", "/QEB_FileRequest", "/.msidtf300.avi", "/msidtf400.d", "/msidtf500.avi"})
        EXPECT_TRUE(exists(folder_ + kept)) << kept;
    EXPECT_FALSE(SweepTempFiles(prefix_, {})) << "nothing of ours left once the player let go";
    EXPECT_FALSE(exists(prefix_ + "200.mp4"));
}

TEST_F(Sweep, FolderOpenToOthersIsNotTouched) {
    make(prefix_ + "100.avi");
    ASSERT_EQ(::chmod(encodePath(folder_).constData(), 0755), 0);
    EXPECT_FALSE(SweepTempFiles(prefix_, {}));
    EXPECT_TRUE(exists(prefix_ + "100.avi"));
}

// ---- shared blocks -------------------------------------------------------------

class Blocks : public ::testing::Test {
protected:
    void TearDown() override { ::shm_unlink(name_.constData()); }
    QByteArray name_ = "/telvarin-block-test-" + QByteArray::number(::getpid());
};

TEST_F(Blocks, MadePrivateAndRefusedWhenOpenToOthers) {
    QString why;
    auto made = SharedBlock::createOrOpen(name_.mid(1), 1552, &why);  // the "/" is added
    ASSERT_NE(made, nullptr) << why.toStdString();
    struct stat st {};
    const int fd = ::shm_open(name_.constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 1552);
    ASSERT_EQ(::fchmod(fd, 0640), 0);
    EXPECT_EQ(SharedBlock::open(name_, &why), nullptr);
    EXPECT_TRUE(why.contains("open to other users")) << why.toStdString();
    if (::geteuid() == 0) {
        ASSERT_EQ(::fchmod(fd, 0600), 0);
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        EXPECT_EQ(SharedBlock::open(name_, &why), nullptr);
        EXPECT_TRUE(why.contains("another user")) << why.toStdString();
    }
    ::close(fd);
}

TEST_F(Blocks, WritesStayInsideTheBlock) {
    auto block = SharedBlock::createOrOpen(name_, 100);
    ASSERT_NE(block, nullptr);
    const char bytes[10] = "abcdefghi";
    EXPECT_TRUE(block->writeAt(90, bytes, 10));
    EXPECT_FALSE(block->writeAt(91, bytes, 10));
    EXPECT_FALSE(block->writeAt(1000, bytes, 1));
    char back[10] = {};
    EXPECT_TRUE(block->readAt(90, back, 10));
    EXPECT_EQ(std::string(back, 9), "abcdefghi");
    // A client that shrinks the block meanwhile makes the write fail, not grow it.
    const int fd = ::shm_open(name_.constData(), O_RDWR, 0);
    ASSERT_EQ(::ftruncate(fd, 50), 0);
    EXPECT_FALSE(block->writeAt(60, bytes, 10));
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 50);
    ::close(fd);
}

} // namespace
