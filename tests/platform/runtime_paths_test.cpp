// The private folder holds decrypted videos: a folder that someone else made,
// or that others may read, must never be used.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace {

using namespace telvarin::platform;

constexpr uid_t kNobody = 65534;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

int mk(const QString& path, mode_t mode) {
    const int rc = ::mkdir(encodePath(path).constData(), mode);
    ::chmod(encodePath(path).constData(), mode);  // whatever the umask
    return rc;
}

struct FolderCase {
    const char* name;
    mode_t mode;
    bool otherOwner;
    bool accepted;
};

TEST(PrivateFolder, CheckedWithLstat) {
    QTemporaryDir dir;
    const bool root = ::geteuid() == 0;
    const FolderCase cases[] = {
        {"own, 0700", 0700, false, true},
        {"open to the group", 0750, false, false},
        {"open to others", 0701, false, false},
        {"someone else's", 0700, true, false},
    };
    for (const auto& c : cases) {
        if (c.otherOwner && !root) continue;  // only root can give a folder away
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(mk(path, c.mode), 0) << c.name;
        if (c.otherOwner) {
            ASSERT_EQ(::chown(encodePath(path).constData(), kNobody, kNobody), 0);
        }
        EXPECT_EQ(!checkPrivateFolder(path, ::geteuid()).has_value(), c.accepted) << c.name;
    }
    const QString real = dir.filePath("real");
    ASSERT_EQ(mk(real, 0700), 0);
    const QString link = dir.filePath("link");
    ASSERT_EQ(::symlink(encodePath(real).constData(), encodePath(link).constData()), 0);
    EXPECT_TRUE(checkPrivateFolder(link, ::geteuid()).has_value()) << "a link to a good folder is refused";
    EXPECT_TRUE(checkPrivateFolder(dir.filePath("missing"), ::geteuid()).has_value());
}

TEST(PrivateFolder, CreatedPrivateAndRefusedWhenTaken) {
    QTemporaryDir dir;
    const QString run = dir.filePath("run");
    ASSERT_EQ(mk(run, 0700), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", encodePath(run));
    ASSERT_EQ(runtimeFolder(), run);

    QString error;
    const auto made = privateFolder(&error);
    ASSERT_TRUE(made.has_value()) << error.toStdString();
    EXPECT_EQ(*made, run + "/telvarin");
    struct stat st {};
    ASSERT_EQ(::lstat(encodePath(*made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Opened to the group behind our back: refused at the next use.
    ::chmod(encodePath(*made).constData(), 0770);
    EXPECT_FALSE(privateFolder(&error).has_value());
    EXPECT_TRUE(error.contains("open to other users")) << error.toStdString();
    ::rmdir(encodePath(*made).constData());

    // Something else standing at its name is refused and left alone.
    ASSERT_EQ(::symlink("/tmp", encodePath(run + "/telvarin").constData()), 0);
    EXPECT_FALSE(privateFolder(&error).has_value());
}

// Without a private $XDG_RUNTIME_DIR (unset, or open to others) the lock, the
// hand-over socket and the private folder live in a folder of the user's own
// cache folder, which nobody else can create first as anyone can under /tmp.
struct FallbackCase {
    const char* name;
    bool runtimeDirSet;  // set, but open to others
};

TEST(PrivateFolder, WithoutARuntimeDirTheUsersCacheFolderIsUsed) {
    for (const FallbackCase c : {FallbackCase{"unset", false}, FallbackCase{"open to others", true}}) {
        QTemporaryDir dir;
        const QString run = dir.filePath("run");
        ASSERT_EQ(mk(run, 0777), 0);
        const QString cache = dir.filePath("cache");  // missing: made 0700 on demand
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDirSet ? encodePath(run) : QByteArray());
        ScopedEnv cacheHome("XDG_CACHE_HOME", encodePath(cache));

        const QString folder = runtimeFolder();
        EXPECT_TRUE(folder.startsWith(cache + "/telvarin-")) << c.name << ": " << folder.toStdString();
        EXPECT_EQ(runtimeObjectPath("QWX-Mutex"), folder + "/QWX-Mutex") << c.name;
        EXPECT_EQ(privateTempFolder(), folder + "/telvarin") << c.name;

        QString error;
        const auto made = privateFolder(&error);
        ASSERT_TRUE(made.has_value()) << c.name << ": " << error.toStdString();
        for (const QString& path : {cache, folder, *made}) {
            struct stat st {};
            ASSERT_EQ(::lstat(encodePath(path).constData(), &st), 0) << path.toStdString();
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name << ": " << path.toStdString();
        }
    }
}

// The fallback folder is checked as the private folder is: one made by
// another user, or opened up, is refused and left alone.
TEST(PrivateFolder, FallbackFolderTakenByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    QTemporaryDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv cacheHome("XDG_CACHE_HOME", encodePath(dir.path()));
    const QString folder = runtimeFolder();
    ASSERT_EQ(mk(folder, 0700), 0);
    ASSERT_EQ(::chown(encodePath(folder).constData(), kNobody, kNobody), 0);
    QString error;
    EXPECT_FALSE(ensureRuntimeFolder(&error).has_value());
    EXPECT_TRUE(error.contains("another user")) << error.toStdString();
    EXPECT_FALSE(privateFolder().has_value());
    struct stat st {};
    ASSERT_EQ(::lstat(encodePath(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody) << "left as it was";
}

} // namespace
