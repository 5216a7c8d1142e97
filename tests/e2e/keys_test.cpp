// The real program on a real display (the suite's Xvfb), driven by keys as a
// user would: the walk across sibling folders and the search filter. Skipped
// without a display or without xdotool.

#include "e2e_support.h"

namespace telvarin::e2e {
namespace {

class Keys : public OnDisplay {
protected:
    std::string log() { return readAll(root_ + "captions.log").toStdString(); }

    // The window's caption is now `text` (the last one it showed).
    bool captionNow(const QString& text) {
        return waitFor(
            [&] {
                QStringList lines = readAll(root_ + "captions.log").split('\n', Qt::SkipEmptyParts);
                return !lines.isEmpty() && lines.last() == text;
            },
            10000);
    }
};

TEST_F(Keys, ArrowsWalkAcrossSiblingFoldersAndF3Filters) {
    for (const char* f : {"arbol/2015/a.jpg", "arbol/2015/b.jpg", "arbol/2016/c.jpg", "arbol/2017/d1.jpg",
                          "arbol/2017/d2.jpg", "arbol/2017/e.jpg"})
        touch(root_ + f);
    startFirst({root_ + "arbol/2015/a.jpg"});
    ASSERT_TRUE(captionSeen(caption(root_ + "arbol/2015/a.jpg")));
    ASSERT_TRUE(focus(findWindow(caption(root_ + "arbol/2015/a.jpg"))));

    keys({"Down", "Down", "Down"});
    EXPECT_TRUE(captionSeen(caption(root_ + "arbol/2015/b.jpg"))) << log();
    EXPECT_TRUE(captionSeen(caption(root_ + "arbol/2016/c.jpg"))) << "into the next folder\n" << log();
    EXPECT_TRUE(captionSeen(caption(root_ + "arbol/2017/d1.jpg"))) << log();
    ASSERT_TRUE(captionNow(caption(root_ + "arbol/2017/d1.jpg"))) << log();
    keys({"Up", "Up"});
    EXPECT_TRUE(captionNow(caption(root_ + "arbol/2015/b.jpg"))) << "and back, on the last entry\n" << log();

    // F3, then typing: the list keeps only the names with "d"; Down in the
    // box walks the filtered list.
    keys({"Down", "Down"});
    ASSERT_TRUE(captionNow(caption(root_ + "arbol/2017/d1.jpg"))) << log();
    keys({"F3"});
    type("e");
    keys({"Down"});
    EXPECT_TRUE(captionNow(caption(root_ + "arbol/2017/e.jpg")))
        << "d1 and d2 are filtered out: the first entry is e.jpg\n" << log();
    endFirst();
}

} // namespace
} // namespace telvarin::e2e
