#include <gtest/gtest.h>

#include "browser/bookmarks.h"

namespace telvarin::browser {
namespace {

TEST(Bookmarks, AddingPutsThePathOnTopOnce) {
    QString list;
    list = WithBookmarkAdded(list, "/f/a.jpg");
    list = WithBookmarkAdded(list, "/f/b.jpg");
    EXPECT_EQ(list, "/f/b.jpg\r\n/f/a.jpg\r\n");
    list = WithBookmarkAdded(list, "/F/A.JPG");
    EXPECT_EQ(list, "/F/A.JPG\r\n/f/b.jpg\r\n") << "the same file (a to z ignoring case) is kept once, on top";
}

TEST(Bookmarks, Lines) {
    EXPECT_EQ(BookmarkLines(""), QStringList());
    EXPECT_EQ(BookmarkLines("a\r\nb\r\n"), QStringList({"a", "b"}));
    EXPECT_EQ(BookmarkLines("a\nb\rc"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(BookmarkLines("a\r\n\r\nb"), QStringList({"a", "", "b"})) << "an empty line counts";
    EXPECT_EQ(MissingBookmarkMessage("/x.jpg"), "El archivo \"/x.jpg\" no existe!");
}

// A (newest), B, C: F10 x4 opens A B C A; Shift+F10 right after opens C; after
// five minutes F10 opens A again. The first jump after the start opens A.
TEST(Bookmarks, JumpsWrapAndStartOverAfterAPause) {
    qint64 now = 1000;
    BookmarkCursor c([&] { return now; });
    QList<int> opened;
    for (int i = 0; i < 4; ++i) {
        opened << c.jump(3, true);
        now += 1000;
    }
    EXPECT_EQ(opened, QList<int>({0, 1, 2, 0}));
    EXPECT_EQ(c.jump(3, false), 2);
    now += kBookmarkRestartMs - 1;
    EXPECT_EQ(c.jump(3, true), 0) << "just under five minutes: a step";
    EXPECT_EQ(c.jump(3, false), 2);
    now += kBookmarkRestartMs;
    EXPECT_EQ(c.jump(3, false), 0) << "after five minutes: the newest, either way";
    EXPECT_EQ(c.jump(0, true), -1) << "no bookmarks";
    EXPECT_EQ(c.cursor(), 0);
}

TEST(Bookmarks, ShortenedListNeverFails) {
    qint64 now = 0;
    BookmarkCursor c([&] { return now; });
    c.jump(5, true);
    for (int i = 0; i < 4; ++i) c.jump(5, true);
    ASSERT_EQ(c.cursor(), 4);
    EXPECT_EQ(c.jump(2, false), 1) << "back from past the end of a shortened list: its last line";
    EXPECT_EQ(c.jump(1, true), 0);
}

} // namespace
} // namespace telvarin::browser
