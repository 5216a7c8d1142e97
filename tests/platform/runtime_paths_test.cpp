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

// A run-time folder open to others is not the user's private place: the
// program falls back to the temporary folder, with names of its own.
TEST(PrivateFolder, RuntimeDirOpenToOthersIsNotUsed) {
    QTemporaryDir dir;
    const QString run = dir.filePath("run");
    ASSERT_EQ(mk(run, 0777), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", encodePath(run));
    EXPECT_NE(runtimeFolder(), run);
    EXPECT_TRUE(runtimeObjectPath("QWX-Mutex").endsWith("/QWX-Mutex-" + QString::number(::geteuid())));
    EXPECT_TRUE(privateTempFolder().endsWith("/telvarin-" + QString::number(::geteuid())));
}

} // namespace
