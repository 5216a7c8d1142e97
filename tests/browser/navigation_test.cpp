// The walk through a real folder tree: within a folder, on into the next
// folder at the same depth and back, at the top of the tree, going up (also
// out of the joined view), entering, and choosing a folder.

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include "browser/navigation.h"
#include "browser_test_support.h"
#include "state/browser_state.h"

namespace telvarin::browser {
namespace {

using test::makeEntries;

class RecordingPorts final : public NavigationPorts {
public:
    void postCheckFullScreen() override { ++checks; }
    void showFolderBanner(const QString& f) override { banners << f; }
    void endVisit() override { ++visitsEnded; }
    void openWithDesktop(const QString& p, const QString& wd) override { opened << p + " in " + wd; }
    std::optional<QString> chooseFolder(const QString& title) override {
        chooserTitle = title;
        return chosen;
    }
    void setStatus(const QString& t) override { status = t; }

    int checks = 0, visitsEnded = 0;
    QStringList banners, opened;
    std::optional<QString> chosen;
    QString chooserTitle, status;
};

class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path() + "/Fotos/";
        makeEntries(root_, {"2015/a.jpg", "2015/b.jpg", "2016/Enero/c.jpg", "2016/Febrero/d.jpg", "2017/e.jpg",
                            "z.jpg"});
        nav_.setRootFolder(root_);
    }

    // Selects `path` (folder + name) as the user would have it selected.
    void at(const QString& path) { browser_.OpenPath(root_ + path); }
    QString where() const { return state_.currentFolder.mid(root_.size()) + browser_.selectedCaption(); }

    QTemporaryDir tmp_;
    QString root_;
    BrowserState state_;
    test::CountingIcons icons_;
    FolderBrowser browser_{state_, icons_};
    RecordingPorts ports_;
    Navigator nav_{state_, browser_, ports_};
};

struct WalkCase {
    const char* name;
    const char* from;
    bool down;
    const char* to;
    int climbs;  // WM_CHECK_FULLSCREEN posted
};

// The walk keeps its depth where the tree allows: one descent per climb.
TEST_F(Walk, NextAndPreviousAcrossFolders) {
    const WalkCase cases[] = {
        {"last of 2015 to the folder entry Enero of 2016", "2015/b.jpg", true, "2016/Enero", 1},
        {"last of Enero to Febrero's file", "2016/Enero/c.jpg", true, "2016/Febrero/d.jpg", 1},
        {"last of Febrero to 2017's file", "2016/Febrero/d.jpg", true, "2017/e.jpg", 2},
        {"last of 2017 to the file z.jpg of Fotos", "2017/e.jpg", true, "z.jpg", 1},
        {"within a folder", "2015/a.jpg", true, "2015/b.jpg", 0},
        {"first of 2016's Febrero back to Enero's file", "2016/Febrero/d.jpg", false, "2016/Enero/c.jpg", 1},
        {"first of 2017 back to the folder entry Febrero of 2016", "2017/e.jpg", false, "2016/Febrero", 1},
        {"first of Enero back to 2015's last file", "2016/Enero/c.jpg", false, "2015/b.jpg", 2},
        {"last of the top stays there", "z.jpg", true, "z.jpg", 1},
        {"first of the top: nothing", "2015", false, "2015", 1},
    };
    for (const auto& c : cases) {
        at(c.from);
        ports_ = RecordingPorts();
        if (c.down) nav_.MoveDown(1);
        else nav_.MoveUp(1);
        EXPECT_EQ(where(), c.to) << c.name;
        EXPECT_EQ(ports_.checks, c.climbs) << c.name;
        EXPECT_FALSE(state_.climbingFolders) << c.name;
    }
}

TEST_F(Walk, StepsOfFiveAndTheSwitch) {
    makeEntries(root_ + "diez/", {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg",
                                  "9.jpg"});
    at("diez/7.jpg");  // the eighth
    nav_.MoveDown(5);
    EXPECT_EQ(where(), "diez/8.jpg") << "a step that would pass the end becomes 1";
    at("diez/4.jpg");  // the fifth
    nav_.MoveUp(5);
    EXPECT_EQ(where(), "diez/3.jpg");
    at("diez/1.jpg");
    nav_.MoveDown(5);
    EXPECT_EQ(where(), "diez/6.jpg");
    EXPECT_GT(ports_.visitsEnded, 0) << "a move ends a visit";

    state_.continueNextFolder = false;
    at("diez/9.jpg");
    ports_ = RecordingPorts();
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "diez/9.jpg") << "switched off: nothing changes";
    EXPECT_EQ(ports_.checks, 0);
}

TEST_F(Walk, RecycledIsNeverEnteredButRecycledInOtherCaseIs) {
    makeEntries(root_ + "x/", {"a/1.jpg", "RECYCLED/r.jpg"});
    makeEntries(root_ + "y/", {"a/1.jpg", "Recycled/r.jpg"});
    at("x/a/1.jpg");
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "x/RECYCLED") << "selected in the parent, not entered";
    EXPECT_EQ(ports_.banners, QStringList({root_ + "x/"}));
    at("y/a/1.jpg");
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "y/Recycled/r.jpg");
}

TEST_F(Walk, EmptyFolderIsEnteredAndPassed) {
    makeEntries(root_ + "v/", {"a/1.jpg", "b/", "c/3.jpg"});
    at("v/a/1.jpg");
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "v/b/") << "entered, nothing selected";
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "v/c/3.jpg") << "continues with the folder after it";
}

TEST_F(Walk, GoUpSelectsTheFolderLeftAndStopsAtTheTop) {
    at("2016/Enero/c.jpg");
    nav_.GoUp();
    EXPECT_EQ(where(), "2016/Enero");
    nav_.GoUp();
    EXPECT_EQ(where(), "2016");
    nav_.GoUp();
    EXPECT_EQ(where(), "2016") << "the top has no parent";
    EXPECT_EQ(ParentFolder("/"), "");
    EXPECT_EQ(ParentFolder("/a/"), "/");
    EXPECT_EQ(ParentFolder("/a/b/"), "/a/");
    EXPECT_EQ(CurrentFolderName("/a/b/"), "b");
}

// Siblings whose names differ only in case are two folders: going up comes
// back to the one left, and the walk passes through each once, both ways.
TEST_F(Walk, SiblingsDifferingOnlyInCase) {
    makeEntries(root_ + "caso/", {"AB/1.jpg", "ab/2.jpg", "zz/3.jpg"});
    at("caso/");
    ASSERT_EQ(browser_.model()->count(), 3);
    const QString first = browser_.model()->caption(0), second = browser_.model()->caption(1);
    ASSERT_EQ(QSet<QString>({first, second}), QSet<QString>({"AB", "ab"}));
    const auto fileIn = [](const QString& folder) { return folder + (folder == "AB" ? "/1.jpg" : "/2.jpg"); };

    for (const QString& folder : {first, second}) {
        at("caso/" + fileIn(folder));
        nav_.GoUp();
        EXPECT_EQ(where(), "caso/" + folder) << "up from " << folder.toStdString();
    }
    at("caso/" + fileIn(first));
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "caso/" + fileIn(second));
    nav_.MoveDown(1);
    EXPECT_EQ(where(), "caso/zz/3.jpg");
    nav_.MoveUp(1);
    EXPECT_EQ(where(), "caso/" + fileIn(second));
    nav_.MoveUp(1);
    EXPECT_EQ(where(), "caso/" + fileIn(first));
}

// A sub-folder of joinFolder1 reached from joinFolder2 leads back there.
TEST_F(Walk, GoUpFromTheJoinedView) {
    makeEntries(tmp_.path() + "/", {"uno/sub/s.jpg", "uno/u.jpg", "dos/d.jpg"});
    state_.joinFolder1 = tmp_.path() + "/uno/";
    state_.joinFolder2 = tmp_.path() + "/dos/";
    browser_.OpenPath(tmp_.path() + "/dos/sub");
    ASSERT_TRUE(state_.joinedView);
    ASSERT_EQ(browser_.selectedCaption(), "sub");
    nav_.EnterSelected();
    EXPECT_EQ(state_.currentFolder, tmp_.path() + "/uno/sub/");
    nav_.GoUp();
    EXPECT_EQ(state_.currentFolder, tmp_.path() + "/dos/");
    EXPECT_EQ(browser_.selectedCaption(), "sub");
}

TEST_F(Walk, EnterOpensFoldersAndHandsFilesToTheDesktop) {
    at("2016");
    nav_.EnterSelected();
    EXPECT_EQ(where(), "2016/Enero");
    at("z.jpg");
    nav_.EnterSelected();
    EXPECT_EQ(ports_.opened, QStringList({root_ + "z.jpg in " + root_}));
}

TEST_F(Walk, ChooseFolder) {
    ports_.chosen = root_ + "2017";
    nav_.ChooseFolder();
    EXPECT_EQ(ports_.chooserTitle, "Seleccione la carpeta que desea explorar");
    EXPECT_EQ(where(), "2017/e.jpg") << "a folder is listed with its first entry selected";
    ports_.chosen = root_ + "2015/b.jpg";
    nav_.ChooseFolder();
    EXPECT_EQ(where(), "2015/b.jpg") << "a file is opened";
    ports_.chosen = std::nullopt;
    nav_.ChooseFolder();
    EXPECT_EQ(where(), "2015/b.jpg") << "cancelled: nothing";
    ports_.chosen = "/";
    nav_.ChooseFolder();
    EXPECT_EQ(state_.currentFolder, "/") << "the root, as a chooser returns it";
}

} // namespace
} // namespace telvarin::browser
