// Copies, moves, renames and deletes on real folders: nothing is ever
// replaced, a failure leaves everything where it was, and a copy that
// cannot finish leaves nothing that looks like the file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "files/default_folder.h"
#include "files/file_transfer.h"
#include "files_test_support.h"

namespace telvarin::files::test {
namespace {

struct CopyCase {
    const char* condition;
    QStringList inDefault;  // names already in the default folder
    bool defaultMissing;
    bool homeTaken;
    CopyPlace place;
    const char* target;     // relative to the scratch root
};

TEST(CopyToDefaultFolder, FallsBackThroughXYZThenHome) {
    const CopyCase cases[] = {
        {"free name", {}, false, false, CopyPlace::DefaultFolder, "def/foto.jpg"},
        {"name taken", {"foto.jpg"}, false, false, CopyPlace::DefaultFolder, "def/xfoto.jpg"},
        {"x taken too", {"foto.jpg", "xfoto.jpg"}, false, false, CopyPlace::DefaultFolder, "def/yfoto.jpg"},
        {"x, y taken", {"foto.jpg", "xfoto.jpg", "yfoto.jpg"}, false, false, CopyPlace::DefaultFolder,
         "def/zfoto.jpg"},
        {"all four taken", {"foto.jpg", "xfoto.jpg", "yfoto.jpg", "zfoto.jpg"}, false, false, CopyPlace::HomeFolder,
         "home/foto.jpg"},
        {"all four and home taken", {"foto.jpg", "xfoto.jpg", "yfoto.jpg", "zfoto.jpg"}, false, true,
         CopyPlace::Nowhere, ""},
        {"default folder missing", {}, true, false, CopyPlace::HomeFolder, "home/foto.jpg"},
    };
    for (const CopyCase& c : cases) {
        Scratch s;
        s.make("src/foto.jpg", "picture");
        s.folder("home");
        if (!c.defaultMissing) s.folder("def");
        for (const QString& n : c.inDefault) s.make("def/" + n, "older " + n.toUtf8());
        if (c.homeTaken) s.make("home/foto.jpg", "older home");

        const CopyOutcome out = CopyToDefaultFolder(s.path("src/"), "foto.jpg", s.path("def/"), s.path("home/"));
        EXPECT_EQ(out.place, c.place) << c.condition;
        EXPECT_EQ(out.target, *c.target ? s.path(c.target) : QString()) << c.condition;
        if (*c.target) {
            EXPECT_EQ(s.read(c.target), "picture") << c.condition;
        }
        for (const QString& n : c.inDefault) EXPECT_EQ(s.read("def/" + n), "older " + n.toUtf8()) << c.condition;
        if (c.homeTaken) {
            EXPECT_EQ(s.read("home/foto.jpg"), "older home") << c.condition;
        }
        EXPECT_EQ(s.read("src/foto.jpg"), "picture") << c.condition;
        // No temporary file is left behind anywhere.
        for (const QString& n : s.names("def") + s.names("home"))
            EXPECT_FALSE(n.startsWith('.')) << c.condition << ": " << n.toStdString();
    }
}

TEST(CopyNoReplace, KeepsPermissionsAndTimeAndRefusesWhatIsNoFile) {
    Scratch s;
    s.make("a.jpg", "data");
    s.chmod("a.jpg", 0440);  // marked, group may read
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ::utimensat(AT_FDCWD, Scratch::bytes(s.path("a.jpg")).constData(), times, 0);
    ASSERT_EQ(CopyNoReplace(s.path("a.jpg"), s.path("b.jpg")), 0);
    EXPECT_EQ(s.mode("b.jpg"), 0440u) << "the copy of a marked file is marked";
    struct stat st {};
    ::stat(Scratch::bytes(s.path("b.jpg")).constData(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);

    s.folder("dir");
    ::mkfifo(Scratch::bytes(s.path("pipe")).constData(), 0644);
    EXPECT_EQ(CopyNoReplace(s.path("dir"), s.path("dir2")), EISDIR);
    EXPECT_EQ(CopyNoReplace(s.path("pipe"), s.path("pipe2")), EINVAL) << "a FIFO neither blocks nor copies";
    EXPECT_EQ(CopyNoReplace(s.path("a.jpg"), s.path("b.jpg")), EEXIST);
    EXPECT_EQ(s.names(), QStringList({"a.jpg", "b.jpg", "dir", "pipe"}));
}

struct MoveCase {
    const char* condition;
    bool targetTaken;
    mode_t sourceMode;
    MarkedSource marked;
    int error;
};

TEST(MoveNoReplace, FailsWithoutTouchingEither) {
    const MoveCase cases[] = {
        {"free name", false, 0644, MarkedSource::Refuse, 0},
        {"name taken", true, 0644, MarkedSource::Refuse, EEXIST},
        {"marked source refused", false, 0444, MarkedSource::Refuse, EACCES},
        {"marked source allowed", false, 0444, MarkedSource::Allow, 0},
        {"marked source allowed, name taken", true, 0444, MarkedSource::Allow, EEXIST},
    };
    for (const MoveCase& c : cases) {
        Scratch s;
        s.make("a/foto.jpg", "mine");
        s.chmod("a/foto.jpg", c.sourceMode);
        s.folder("b");
        if (c.targetTaken) s.make("b/foto.jpg", "theirs");
        EXPECT_EQ(MoveNoReplace(s.path("a/foto.jpg"), s.path("b/foto.jpg"), c.marked), c.error) << c.condition;
        if (c.error == 0) {
            EXPECT_FALSE(s.exists("a/foto.jpg")) << c.condition;
            EXPECT_EQ(s.read("b/foto.jpg"), "mine") << c.condition;
            EXPECT_EQ(s.mode("b/foto.jpg"), c.sourceMode) << c.condition << ": a mark moves with its file";
        } else {
            EXPECT_EQ(s.read("a/foto.jpg"), "mine") << c.condition;
            EXPECT_EQ(s.read("b/foto.jpg"), c.targetTaken ? QByteArray("theirs") : QByteArray("<missing>"))
                << c.condition;
        }
    }
}

TEST(MoveNoReplace, AcrossFileSystemsCopiesChecksThenRemoves) {
    const OtherFileSystem other;
    if (!other.usable()) GTEST_SKIP() << other.why();
    Scratch s;
    QByteArray big(3 << 20, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 11));
    s.make("foto.jpg", big);
    s.chmod("foto.jpg", 0444);
    s.folder("album");

    ASSERT_EQ(MoveNoReplace(s.path("foto.jpg"), other.folder() + "foto.jpg", MarkedSource::Allow), 0);
    EXPECT_FALSE(s.exists("foto.jpg"));
    EXPECT_EQ(Scratch::readFile(other.folder() + "foto.jpg"), big);
    EXPECT_EQ(Scratch::modeOf(other.folder() + "foto.jpg"), 0444u);

    // Back onto a taken name: refused, both stay; a folder cannot cross.
    s.make("foto.jpg", "here");
    EXPECT_EQ(MoveNoReplace(other.folder() + "foto.jpg", s.path("foto.jpg"), MarkedSource::Allow), EEXIST);
    EXPECT_EQ(s.read("foto.jpg"), "here");
    EXPECT_EQ(Scratch::readFile(other.folder() + "foto.jpg"), big);
    EXPECT_EQ(MoveNoReplace(s.path("album"), other.folder() + "album", MarkedSource::Allow), EXDEV);
    EXPECT_TRUE(s.exists("album"));
    EXPECT_EQ(Scratch::namesIn(other.folder()), QStringList({"foto.jpg"})) << "no partial or temporary file";
}

// A full disk: the copy fails, and neither the target name nor a temporary
// file is left; a move onto that disk leaves its source.
TEST(CopyNoReplace, AFullDiskLeavesNothingBehind) {
    const OtherFileSystem small(1 << 20, /*needSizeLimit=*/true);
    if (!small.usable()) GTEST_SKIP() << small.why();
    Scratch s;
    s.make("big.mp4", QByteArray(2 << 20, 'v'));
    EXPECT_EQ(CopyNoReplace(s.path("big.mp4"), small.folder() + "big.mp4"), ENOSPC);
    EXPECT_EQ(MoveNoReplace(s.path("big.mp4"), small.folder() + "big.mp4", MarkedSource::Refuse), ENOSPC);
    EXPECT_EQ(Scratch::namesIn(small.folder()), QStringList());
    EXPECT_EQ(s.read("big.mp4").size(), 2 << 20);
}

// A copy killed half-way leaves its hidden temporary file beside the target.
// The next command that writes into that folder removes such leftovers of
// ours once they are a day old, and nothing else.
TEST(CopyNoReplace, TidiesLeftoversOfKilledCopies) {
    Scratch s;
    s.make("foto.jpg", "plain");
    const bool root = ::geteuid() == 0;
    struct Leftover {
        const char* name;
        int ageHours;
        bool otherOwner;
        bool removed;
    } leftovers[] = {
        {".foto.jpg.telvarin-part-a1b2c3d4", 48, false, true},
        {".video.mp4.telvarin-part-zz", 25, false, true},
        {".foto.jpg.telvarin-part-fresh000", 2, false, false},   // a copy may still be writing it
        {".foto.jpg.telvarin-part-others00", 48, true, false},   // another user's
        {"foto.jpg.telvarin-part-visible0", 48, false, false},   // not hidden: no name of ours
        {".foto.jpg.backup", 48, false, false},
    };
    for (const Leftover& l : leftovers) {
        if (l.otherOwner && !root) continue;
        s.make(QStringLiteral("dest/") + l.name, "part");
        const QByteArray path = Scratch::bytes(s.path(QStringLiteral("dest/") + l.name));
        if (l.otherOwner) {
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= l.ageHours * 3600;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    // An old link carrying the marker is no file of ours either.
    ASSERT_EQ(::symlink("foto.jpg", Scratch::bytes(s.path("dest/.enlace.telvarin-part-11111111")).constData()), 0);

    ASSERT_EQ(CopyNoReplace(s.path("foto.jpg"), s.path("dest/foto.jpg")), 0);
    for (const Leftover& l : leftovers) {
        if (l.otherOwner && !root) continue;
        EXPECT_EQ(s.exists(QStringLiteral("dest/") + l.name), !l.removed) << l.name;
    }
    EXPECT_TRUE(s.exists("dest/.enlace.telvarin-part-11111111"));
    EXPECT_EQ(s.read("dest/foto.jpg"), "plain");
}

TEST(RenameAndDelete, RefuseMarkedEntriesAndTakenNames) {
    Scratch s;
    s.make("a.jpg", "a");
    s.make("b.jpg", "b");
    s.make("ro.jpg", "ro");
    s.chmod("ro.jpg", 0444);
    s.folder("sub");
    EXPECT_EQ(RenameEntry(s.path("a.jpg"), s.path("b.jpg")), EEXIST);
    EXPECT_EQ(RenameEntry(s.path("ro.jpg"), s.path("free.jpg")), EACCES);
    EXPECT_EQ(RenameEntry(s.path("sub"), s.path("sub2")), 0) << "folders rename the same way";
    EXPECT_EQ(DeleteFile(s.path("ro.jpg")), EACCES);
    EXPECT_EQ(DeleteFile(s.path("sub2")), EISDIR);
    EXPECT_EQ(DeleteFile(s.path("a.jpg")), 0);
    EXPECT_EQ(s.names(), QStringList({"b.jpg", "ro.jpg", "sub2"}));
    EXPECT_EQ(s.read("b.jpg"), "b");
}

} // namespace
} // namespace telvarin::files::test
