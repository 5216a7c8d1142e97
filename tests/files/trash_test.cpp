// The desktop's trash as the freedesktop.org specification lays it out: the
// info file's text, names that never replace one another, the home trash and
// a second volume's own trash.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDateTime>

#include "files/trash.h"
#include "files_test_support.h"

namespace telvarin::files::test {
namespace {

QByteArray infoOf(const QString& trash, const QString& name) {
    return Scratch::readFile(trash + "/info/" + name + ".trashinfo");
}

TEST(TrashInfo, PathIsPercentEncodedAndTheDateIsLocalTime) {
    const struct {
        const char* condition;
        QByteArray path;
        QByteArray encoded;
    } cases[] = {
        {"plain", "/home/ana/fotos/a.jpg", "/home/ana/fotos/a.jpg"},
        {"blank", "/home/ana/mis fotos/a b.jpg", "/home/ana/mis%20fotos/a%20b.jpg"},
        {"UTF-8 letter", "/f/caf\xC3\xA9.jpg", "/f/caf%C3%A9.jpg"},
        {"byte that is not UTF-8", "/f/caf\xE9.jpg", "/f/caf%E9.jpg"},
        {"URL characters", "/f/100%#?+&=.jpg", "/f/100%25%23%3F%2B%26%3D.jpg"},
        {"unreserved kept", "/f/a-b_c.d~e", "/f/a-b_c.d~e"},
        {"relative", "sub/a.jpg", "sub/a.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncodedPath(c.path), c.encoded) << c.condition;
    const QDateTime when(QDate(2004, 8, 31), QTime(22, 32, 8));
    EXPECT_EQ(TrashInfoText("/home/ana/mis fotos/a.jpg", when),
              "[Trash Info]\nPath=/home/ana/mis%20fotos/a.jpg\nDeletionDate=2004-08-31T22:32:08\n");
}

TEST(TrashNames, TheNumberGoesBeforeTheExtension) {
    const struct {
        const char* name;
        int n;
        const char* expected;
    } cases[] = {
        {"foto.jpg", 1, "foto.jpg"}, {"foto.jpg", 2, "foto.2.jpg"}, {"a.jpg_", 3, "a.3.jpg_"},
        {"README", 2, "README.2"},   {".oculto", 2, ".oculto.2"},   {"a.tar.gz", 2, "a.2.tar.gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrashCandidateName(c.name, c.n), c.expected) << c.name << ' ' << c.n;
}

class HomeTrash : public ::testing::Test {
protected:
    Scratch s_;
    TrashOwner owner_{s_.path("data"), ::getuid()};
    QString trash() const { return s_.path("data/Trash"); }
};

TEST_F(HomeTrash, TheFileAndItsInfoFileAsTheSpecificationSays) {
    s_.make("mis fotos/a b.jpg", "picture");
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const TrashResult r = MoveToTrash(s_.path("mis fotos/a b.jpg"), owner_);
    ASSERT_EQ(r.failure, TrashFailure::None);
    EXPECT_EQ(r.trashFolder, trash());
    EXPECT_EQ(r.trashedName, "a b.jpg");
    EXPECT_FALSE(s_.exists("mis fotos/a b.jpg"));
    EXPECT_EQ(Scratch::readFile(trash() + "/files/a b.jpg"), "picture");
    EXPECT_EQ(Scratch::modeOf(trash()) & 077, 0) << "the trash is private";

    const QByteArray info = infoOf(trash(), "a b.jpg");
    const QList<QByteArray> lines = info.split('\n');
    ASSERT_EQ(lines.size(), 4) << info.toStdString();
    EXPECT_EQ(lines[0], "[Trash Info]");
    char real[PATH_MAX];
    ASSERT_NE(::realpath(Scratch::bytes(s_.root()).constData(), real), nullptr);
    EXPECT_EQ(lines[1], "Path=" + PercentEncodedPath(QByteArray(real) + "/mis fotos/a b.jpg"));
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate);
    ASSERT_TRUE(when.isValid()) << lines[2].toStdString();
    EXPECT_GE(when.toSecsSinceEpoch(), before - 1);
    EXPECT_LE(when.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 1);
    EXPECT_EQ(lines[3], "");
}

TEST_F(HomeTrash, NamesNeverReplaceWhatIsThere) {
    s_.make("uno/a.jpg", "1");
    s_.make("dos/a.jpg", "2");
    s_.make("tres/a.jpg", "3");
    // A file left in files/ without its info file (another program's crash).
    s_.make("data/Trash/files/a.3.jpg", "stray");
    s_.folder("data/Trash/info");
    ASSERT_EQ(MoveToTrash(s_.path("uno/a.jpg"), owner_).trashedName, "a.jpg");
    ASSERT_EQ(MoveToTrash(s_.path("dos/a.jpg"), owner_).trashedName, "a.2.jpg");
    ASSERT_EQ(MoveToTrash(s_.path("tres/a.jpg"), owner_).trashedName, "a.4.jpg");
    EXPECT_EQ(Scratch::readFile(trash() + "/files/a.jpg"), "1");
    EXPECT_EQ(Scratch::readFile(trash() + "/files/a.2.jpg"), "2");
    EXPECT_EQ(Scratch::readFile(trash() + "/files/a.3.jpg"), "stray");
    EXPECT_EQ(Scratch::readFile(trash() + "/files/a.4.jpg"), "3");
    EXPECT_EQ(Scratch::namesIn(trash() + "/info"),
              QStringList({"a.2.jpg.trashinfo", "a.4.jpg.trashinfo", "a.jpg.trashinfo"}))
        << "the info file reserved for the taken name is gone again";
    EXPECT_TRUE(infoOf(trash(), "a.2.jpg").contains("/dos/a.jpg\n"));
}

TEST_F(HomeTrash, RefusalsLeaveTheFileAndNoInfoFile) {
    s_.make("f/marcada.jpg");
    s_.chmod("f/marcada.jpg", 0444);
    s_.folder("f/sub");
    EXPECT_EQ(MoveToTrash(s_.path("f/marcada.jpg"), owner_).failure, TrashFailure::Marked);
    EXPECT_EQ(MoveToTrash(s_.path("f/sub"), owner_).failure, TrashFailure::NotAFile);
    EXPECT_EQ(MoveToTrash(s_.path("f/nada.jpg"), owner_).failure, TrashFailure::NotAFile);
    EXPECT_TRUE(s_.exists("f/marcada.jpg"));
    EXPECT_TRUE(s_.names("data/Trash/info").isEmpty());
}

// An edit's backup goes to the trash as the picture it was.
TEST_F(HomeTrash, ABackupIsRecordedAsTheOriginal) {
    s_.make("f/foto.jpg.backup", "old picture");
    const TrashResult r = MoveToTrash(s_.path("f/foto.jpg.backup"), owner_, s_.path("f/foto.jpg"));
    ASSERT_EQ(r.failure, TrashFailure::None);
    EXPECT_EQ(r.trashedName, "foto.jpg");
    EXPECT_EQ(Scratch::readFile(trash() + "/files/foto.jpg"), "old picture");
    EXPECT_TRUE(infoOf(trash(), "foto.jpg").contains("/f/foto.jpg\n"));
}

// A file on a second volume goes to that volume's trash, with its path
// relative to the volume's top folder; a trash folder that is not the user's
// private folder is never used.
class VolumeTrash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!volume_.mounted()) GTEST_SKIP() << volume_.why();
    }
    Scratch home_;
    OtherFileSystem volume_;
    TrashOwner owner_{home_.path("data"), ::getuid()};
    QString top() const { return volume_.folder().chopped(1); }
    QString uid() const { return QString::number(::getuid()); }
};

TEST_F(VolumeTrash, TrashDashUidIsMadeAtTheTopOfTheVolume) {
    Scratch::writeFile(volume_.folder() + "sub/b.jpg", "b");
    const TrashResult r = MoveToTrash(volume_.folder() + "sub/b.jpg", owner_);
    ASSERT_EQ(r.failure, TrashFailure::None);
    EXPECT_EQ(r.trashFolder, top() + "/.Trash-" + uid());
    EXPECT_EQ(Scratch::modeOf(r.trashFolder), 0700);
    EXPECT_EQ(Scratch::readFile(r.trashFolder + "/files/b.jpg"), "b");
    EXPECT_TRUE(infoOf(r.trashFolder, "b.jpg").contains("\nPath=sub/b.jpg\n")) << "relative to the top folder";
    EXPECT_FALSE(Scratch::exists(owner_.dataHome + "/Trash/files/b.jpg", true)) << "never copied home";
}

TEST_F(VolumeTrash, ASharedTrashWithTheStickyBitHoldsAFolderPerUser) {
    const QString shared = volume_.folder() + ".Trash";
    QDir().mkpath(shared);
    ::chmod(Scratch::bytes(shared).constData(), 01777);
    Scratch::writeFile(volume_.folder() + "c.jpg", "c");
    const TrashResult r = MoveToTrash(volume_.folder() + "c.jpg", owner_);
    ASSERT_EQ(r.failure, TrashFailure::None);
    EXPECT_EQ(r.trashFolder, shared + "/" + uid());
    EXPECT_TRUE(infoOf(r.trashFolder, "c.jpg").contains("\nPath=c.jpg\n"));
}

TEST_F(VolumeTrash, NoUsableTrashIsSaidAndTheFileStays) {
    const struct {
        const char* condition;
        std::function<void(const QString& trashDashUid)> spoil;
    } cases[] = {
        {"a file in its place", [](const QString& t) { Scratch::writeFile(t, "not a folder"); }},
        {"a symbolic link", [](const QString& t) {
             // To a folder of the volume's own: the clean-up below must never
             // reach through the link into a folder the test does not own.
             QDir().mkpath(t + "-target");
             ::symlink(Scratch::bytes(t + "-target").constData(), Scratch::bytes(t).constData());
         }},
        {"open to others", [](const QString& t) {
             QDir().mkpath(t);
             ::chmod(Scratch::bytes(t).constData(), 0777);
         }},
    };
    for (const auto& c : cases) {
        const QString t = volume_.folder() + ".Trash-" + uid();
        c.spoil(t);
        Scratch::writeFile(volume_.folder() + "d.jpg", "d");
        EXPECT_EQ(MoveToTrash(volume_.folder() + "d.jpg", owner_).failure, TrashFailure::NoTrash) << c.condition;
        EXPECT_TRUE(Scratch::exists(volume_.folder() + "d.jpg", true)) << c.condition;
        // The link (or file) first: removing "recursively" through a link would
        // empty the folder it points at.
        ::unlink(Scratch::bytes(t).constData());
        QDir(t).removeRecursively();
        QDir(t + "-target").removeRecursively();
    }
}

} // namespace
} // namespace telvarin::files::test
