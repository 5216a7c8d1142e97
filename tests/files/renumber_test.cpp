// Renumbering: the new names, and the two passes on real folders, where no
// file may ever be lost or replaced.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "files/renumber.h"
#include "files_test_support.h"

namespace telvarin::files::test {
namespace {

struct NameCase {
    const char* name;
    qint64 number;
    const char* expected;
};

TEST(RenumberName, DigitsBecomeThePaddedNumberBeforeEachDot) {
    const NameCase cases[] = {
        {"IMG_1234.jpg", 7, "IMG_0007.jpg"},
        {"foto.jpg", 12, "foto12.jpg"},
        {"DSC01234.JPG_", 1, "DSC00001.JPG_"},
        {"b2.jpg", 6, "b6.jpg"},
        {"c33.jpg", 7, "c07.jpg"},
        {"b2.jpg", 1234, "b1234.jpg"},               // a wider number is not cut
        {"123456789012345.jpg", 3, "0000000003.jpg"},  // at most ten places
        {"IMG1234", 5, "IMG"},                        // no dot: digits go, no number
        {"clip.mp4", 1, "clip1.mp4"},                 // an extension keeps its digits
        {"v2.h264.mkv", 3, "v3.h0003.mkv"},           // each dot counts every digit so far
        {"a.b.c", 0, "a0.b0.c"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(RenumberName(QString::fromUtf8(c.name), c.number), QString::fromUtf8(c.expected)) << c.name;
}

TEST(RenumberName, KeepsBytesThatAreNotUtf8) {
    const QString name = platform::decodePath("caf\xE9 12.jpg");
    EXPECT_EQ(platform::encodePath(RenumberName(name, 4)), QByteArray("caf\xE9 04.jpg"));
}

TEST(ParseFirstNumber, OnlyWholeNumbersFromZero) {
    const std::pair<const char*, qint64> cases[] = {
        {"1", 1},   {" 5 ", 5},  {"0", 0},     {"2147483647", 2147483647}, {"-1", -1},
        {"abc", -1}, {"", -1},   {"1e3", -1},  {"2147483648", -1},          {"+3", -1},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseFirstNumber(QString::fromUtf8(text)), expected) << text;
}

// One folder before and after: name -> content. Each file's content is its
// first name, so a file that lost or swapped its bytes shows.
using Folder = std::map<QString, QByteArray>;

struct FolderCase {
    const char* condition;
    Folder before;
    QStringList listed;   // in list order
    qint64 first;
    int error;            // 0: success
    const char* errorName;
    Folder after;         // expected when error is 0; else `before` must stay
};

Folder contentsOf(const Scratch& s) {
    Folder out;
    for (const QString& n : s.names()) out[n] = QFileInfo(s.path(n)).isDir() ? QByteArray("<folder>") : s.read(n);
    return out;
}

TEST(RenumberFiles, TwoPassesNeverReplace) {
    const FolderCase cases[] = {
        {"three files from 5",
         {{"a.jpg", "a"}, {"b2.jpg", "b2"}, {"c33.jpg", "c33"}},
         {"a.jpg", "b2.jpg", "c33.jpg"}, 5, 0, "",
         {{"a5.jpg", "a"}, {"b6.jpg", "b2"}, {"c07.jpg", "c33"}}},
        {"numbered in list order, not name order; an old name reused",
         {{"x2.jpg", "x2"}, {"x1.jpg", "x1"}},
         {"x2.jpg", "x1.jpg"}, 1, 0, "",
         {{"x1.jpg", "x2"}, {"x2.jpg", "x1"}}},
        {"two names that map to one (no dot): nothing renamed",
         {{"img1", "1"}, {"img2", "2"}},
         {"img1", "img2"}, 1, EEXIST, "img", {}},
        {"a stray _name already there is not replaced",
         {{"a.jpg", "a"}, {"b.jpg", "b"}, {"_b.jpg", "stray"}},
         {"a.jpg", "b.jpg"}, 1, EEXIST, "_b.jpg", {}},
        {"a new name taken by a file not in the list",
         {{"a.jpg", "a"}, {"b.jpg", "b"}, {"b2.jpg", "hidden by the filter"}},
         {"a.jpg", "b.jpg"}, 1, EEXIST, "b2.jpg", {}},
        {"a new name taken by a folder",
         {{"a.jpg", "a"}, {"a1.jpg", "<folder>"}},
         {"a.jpg"}, 1, EEXIST, "a1.jpg", {}},
        {"a listed file that is gone",
         {{"a.jpg", "a"}},
         {"a.jpg", "gone.jpg"}, 1, ENOENT, "gone.jpg", {}},
    };
    for (const FolderCase& c : cases) {
        Scratch s;
        for (const auto& [name, bytes] : c.before) {
            if (bytes == "<folder>") s.folder(name);
            else s.make(name, bytes);
        }
        const RenumberOutcome out = RenumberFiles(s.root(), c.listed, c.first);
        EXPECT_EQ(out.error, c.error) << c.condition;
        EXPECT_FALSE(out.touched) << c.condition << ": a refused plan renames nothing";
        if (c.error != 0) {
            EXPECT_EQ(out.name, QString::fromUtf8(c.errorName)) << c.condition;
            EXPECT_EQ(contentsOf(s), c.before) << c.condition;
        } else {
            EXPECT_EQ(contentsOf(s), c.after) << c.condition;
        }
    }
}

TEST(RenumberFiles, AMarkedFileStopsItBeforeAnythingMoves) {
    Scratch s;
    s.make("a.jpg", "a");
    s.make("b.jpg", "b");
    s.chmod("b.jpg", 0444);
    const RenumberOutcome out = RenumberFiles(s.root(), {"a.jpg", "b.jpg"}, 1);
    EXPECT_EQ(out.error, EACCES);
    EXPECT_EQ(out.name, "b.jpg");
    EXPECT_EQ(s.names(), QStringList({"a.jpg", "b.jpg"}));
}

} // namespace
} // namespace telvarin::files::test
