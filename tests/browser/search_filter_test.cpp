// The search box and the encrypted-files filter on a real folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "browser/search_filter.h"
#include "browser_test_support.h"
#include "state/browser_state.h"

namespace telvarin::browser {
namespace {

using test::captionsOf;
using test::makeEntries;

class FakeSearchBox final : public SearchPorts, public ListingHooks {
public:
    QString searchText() const override { return text; }
    void setSearchText(const QString& t) override { text = t; }
    void setSearchBoxVisible(bool v) override { visible = v; }
    void setSearchBoxNoMatch(bool red) override { noMatch = red; }
    void selectAllSearchText() override { ++selectAll; }
    void focusSearchBox() override { focus = "box"; }
    void focusList() override { focus = "list"; }
    void scrollToSelected() override {}
    void postKeyToList(int key) override { posted << key; }
    void hideToTray() override { ++hidden; }
    bool encryptedButtonDown() const override { return buttonDown; }
    void setEncryptedButtonDown(bool d) override { buttonDown = d; }
    // The listing asks the box through its hooks (searchText serves both).
    void applySearchFilter() override { filter->ApplySearchFilter(); }
    void hideSearch() override { filter->ShowSearch(false); }

    SearchFilter* filter = nullptr;
    QString text, focus;
    bool visible = false, noMatch = false, buttonDown = false;
    int selectAll = 0, hidden = 0;
    QList<int> posted;
};

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path() + "/";
        makeEntries(root_, {"a.jpg", "a.jpg_", "JPEGs/", "notas.txt", "foto.png", "ñandú.jpg", "Ñandú.gif",
                            "b.jpeg"});
        box_.filter = &filter_;
        browser_.setHooks(&box_);
        browser_.ListFolder(root_);
    }

    void type(const QString& text) {
        box_.text = text;
        filter_.ApplySearchFilter();
    }
    std::vector<QString> listed() const { return captionsOf(browser_); }

    QTemporaryDir tmp_;
    QString root_;
    BrowserState state_;
    test::CountingIcons icons_;
    FolderBrowser browser_{state_, icons_};
    FakeSearchBox box_;
    SearchFilter filter_{state_, browser_, box_};
};

TEST_F(Search, NarrowsWhileTypingAndWidensBack) {
    filter_.F3();
    EXPECT_TRUE(state_.searchActive);
    EXPECT_TRUE(box_.visible);
    EXPECT_EQ(box_.focus, "box");

    type("jp");
    EXPECT_EQ(listed(), (std::vector<QString>{"JPEGs", "a.jpg", "a.jpg_", "b.jpeg", "ñandú.jpg"}))
        << "a to z match in either case; folders filter by name like files";
    EXPECT_EQ(browser_.hidden().size(), 3u);
    type("jpg");
    EXPECT_EQ(listed(), (std::vector<QString>{"a.jpg", "a.jpg_", "ñandú.jpg"}));
    EXPECT_EQ(browser_.hidden().size(), 5u) << "only the listed entries were tested";
    type("jp");
    EXPECT_EQ(listed(), (std::vector<QString>{"JPEGs", "a.jpg", "a.jpg_", "b.jpeg", "ñandú.jpg"}))
        << "deleting brings every entry back, filtered again, in order";
    EXPECT_EQ(state_.lastFilterText, "jp");
}

TEST_F(Search, AccentsMatchOnlyInTheirCase) {
    filter_.ShowSearch(true);
    type("ñ");
    EXPECT_EQ(listed(), (std::vector<QString>{"ñandú.jpg"}));
    type("Ñ");
    EXPECT_EQ(listed(), (std::vector<QString>{"Ñandú.gif"}));
}

TEST_F(Search, NoMatchKeepsTheListAndTurnsTheBoxRed) {
    filter_.ShowSearch(true);
    type("zzz");
    EXPECT_EQ(listed().size(), 8u);
    EXPECT_TRUE(box_.noMatch);
    type("zz");
    EXPECT_TRUE(box_.noMatch);
    type("png");
    EXPECT_FALSE(box_.noMatch);
    EXPECT_EQ(listed(), (std::vector<QString>{"foto.png"}));
}

TEST_F(Search, ClosingRestoresEverythingInOrder) {
    filter_.ShowSearch(true);
    type("a");
    filter_.ShowSearch(false);
    EXPECT_FALSE(state_.searchActive);
    EXPECT_TRUE(box_.text.isEmpty());
    EXPECT_TRUE(state_.lastFilterText.isEmpty());
    EXPECT_EQ(box_.focus, "list");
    EXPECT_EQ(listed(), (std::vector<QString>{"JPEGs", "a.jpg", "a.jpg_", "b.jpeg", "foto.png", "notas.txt",
                                              "Ñandú.gif", "ñandú.jpg"}));
    EXPECT_TRUE(browser_.hidden().empty());
}

TEST_F(Search, AFolderChangeFiltersWithTheTextOrClosesTheBox) {
    makeEntries(root_ + "otra/", {"x.jpg", "y.txt"});
    filter_.ShowSearch(true);
    type("txt");
    browser_.ListFolder(root_ + "otra/");
    EXPECT_EQ(listed(), (std::vector<QString>{"y.txt"})) << "the new folder, with the same text";
    EXPECT_TRUE(state_.searchActive);
    box_.text.clear();
    browser_.ListFolder(root_);
    EXPECT_FALSE(state_.searchActive) << "an empty box closes at a listing";
    EXPECT_FALSE(box_.visible);
    EXPECT_EQ(listed().size(), 9u) << "everything, the new folder included";
}

TEST_F(Search, BoxKeys) {
    filter_.ShowSearch(true);
    EXPECT_FALSE(filter_.edtSearchKeyDown(Qt::Key_A)) << "typed into the box";
    EXPECT_TRUE(filter_.edtSearchKeyDown(Qt::Key_Down));
    EXPECT_EQ(browser_.selectedRow(), 0) << "nothing selected: the first entry is";
    EXPECT_TRUE(box_.posted.isEmpty());
    EXPECT_TRUE(filter_.edtSearchKeyDown(Qt::Key_Left));
    EXPECT_EQ(box_.posted, QList<int>({Qt::Key_Left})) << "handed to the list";
    EXPECT_TRUE(filter_.edtSearchKeyDown(Qt::Key_Return));
    EXPECT_EQ(box_.focus, "list");
    EXPECT_TRUE(filter_.edtSearchKeyDown(Qt::Key_Escape));
    EXPECT_FALSE(state_.searchActive);
    EXPECT_TRUE(filter_.edtSearchKeyDown(Qt::Key_Escape));
    EXPECT_EQ(box_.hidden, 1) << "a second Esc hides the window";
}

TEST_F(Search, EncryptedFilterMovesTheSelectionToThePlainFile) {
    browser_.OpenPath(root_ + "a.jpg_");
    filter_.ToggleEncryptedFilter();
    EXPECT_TRUE(box_.buttonDown);
    EXPECT_FALSE(state_.showEncrypted);
    EXPECT_EQ(browser_.selectedCaption(), "a.jpg");
    EXPECT_EQ(listed().size(), 7u);
    filter_.ToggleEncryptedFilter();
    EXPECT_EQ(listed().size(), 8u);
    EXPECT_EQ(browser_.selectedCaption(), "a.jpg");
}

} // namespace
} // namespace telvarin::browser
