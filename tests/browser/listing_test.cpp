#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <set>
#include <unistd.h>
#include <ostream>
#include <string>
#include <vector>

#include "browser_test_support.h"
#include "state/viewer_state.h"
#include "browser/listing.h"
#include "browser/paths.h"
#include "platform/file_attributes.h"
#include "platform/icon_provider.h"
#include "platform/native_path.h"

namespace telvarin::browser {
namespace {

using test::CountingIcons;
using test::makeEntries;

class RecordingHooks final : public ListingHooks {
public:
    void setWindowCaption(const QString& c) override { caption = c; }
    void setChooseFolderHint(const QString& h) override { hint = h; }
    void restartWatcher(const QString& f) override { watched = f; }
    void setSmartOrderChecked(bool c) override { smartChecked = c; }
    QString searchText() const override { return search; }
    void applySearchFilter() override { ++filterCalls; }
    void hideSearch() override { ++hideSearchCalls; }
    void scrollToRow(int row) override { scrolledTo = row; }
    void leavingFolder() override { ++leavingCalls; }
    void showingFolder(const QString& f) override { shown = f; }
    QString caption, hint, watched, search, shown;
    bool smartChecked = false;
    int filterCalls = 0, hideSearchCalls = 0, scrolledTo = -1, leavingCalls = 0;
};

class ListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        state.browser.ignoredExtensions = {QStringLiteral(".mp3"), QStringLiteral(".dat")};
        browser.setHooks(&hooks);
    }

    QString root() const { return tmp.path() + u'/'; }

    std::vector<QString> captions() const
    {
        std::vector<QString> out;
        for (int i = 0; i < browser.model()->count(); ++i) out.push_back(browser.model()->caption(i));
        return out;
    }

    QTemporaryDir tmp;
    ViewerState state;
    CountingIcons icons;
    RecordingHooks hooks;
    FolderBrowser browser{state.browser, icons};
};

struct ListingCase {
    const char* name;
    std::vector<QString> entries;
    QStringList ignored;
    bool showEncrypted = true;
    bool smartOrder = false;
    std::vector<QString> expected;
    std::size_t nameValues = 0;
    bool alphabetical = false;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ListingRules : public ListingTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(ListingRules, ListsAndCounts)
{
    const ListingCase& c = GetParam();
    makeEntries(root(), c.entries);
    state.browser.ignoredExtensions = c.ignored;
    state.browser.showEncrypted = c.showEncrypted;
    state.browser.smartOrder = c.smartOrder;
    browser.ListFolder(root());
    EXPECT_EQ(captions(), c.expected);
    EXPECT_EQ(browser.nameValues().size(), c.nameValues);
    EXPECT_EQ(state.browser.alphabeticalByDeviation, c.alphabetical);
    EXPECT_EQ(browser.selectedRow(), -1);
}

const QStringList kDefaultIgnored = {QStringLiteral(".mp3"), QStringLiteral(".dat")};

INSTANTIATE_TEST_SUITE_P(
    Listing, ListingRules,
    testing::Values(
        ListingCase{"empty_folder", {}, kDefaultIgnored, true, true, {}, 0, false},
        ListingCase{"dot_names_unlisted_but_counted", {".hidden", "b.jpg", ".git/"}, kDefaultIgnored, true, false, {"b.jpg"}, 2, true},
        ListingCase{"ignored_extensions_any_case", {"song.mp3", "data.DAT", "X.mp3/", "a.jpg"}, kDefaultIgnored, true, false, {"a.jpg"}, 3, true},
        ListingCase{"trailing_comma_hides_names_without_dot",
                    {"README", "sub/", "a.jpg", "dir.d/"}, {".mp3", ""}, true, false, {"dir.d", "a.jpg"}, 2, true},
        ListingCase{"encrypted_filter", {"a.jpg", "a.jpg_", "b._", "c_"}, kDefaultIgnored, false, false, {"a.jpg", "c_"}, 4, false},
        ListingCase{"folders_first_files_numeric",
                    {"10.jpg", "9/", "10/", "2.jpg", "1.jpg"}, kDefaultIgnored, true, true,
                    {"10", "9", "1.jpg", "2.jpg", "10.jpg"}, 3, false},
        ListingCase{"unlisted_files_switch_to_alphabetical",
                    {"10.jpg", "2.jpg", "1.jpg", "a.dat", "m.dat", "z.dat"}, kDefaultIgnored, true, true,
                    {"1.jpg", "10.jpg", "2.jpg"}, 6, true},
        // Windows-1252 codes decide: the euro sign (0x80) before e acute (0xE9),
        // both after "_" (0x5F); in UTF-8 bytes e acute would come first.
        ListingCase{"windows_1252_order",
                    {"\u00e9.jpg", "\u20ac.jpg", "_.jpg", "Z.jpg"}, kDefaultIgnored, true, false,
                    {"Z.jpg", "_.jpg", "\u20ac.jpg", "\u00e9.jpg"}, 4, true}),
    [](const testing::TestParamInfo<ListingCase>& i) { return std::string(i.param.name); });

TEST_F(ListingTest, OpenPathSelectsTheNamedEntry)
{
    makeEntries(root(), {"pics/", "pics/b.jpg", "pics/a.jpg", "pics/sub/", "fotos/", "foto", "zz.jpg"});
    struct Case {
        const char* name;
        QString path;
        QString folder;
        QString selected;
    };
    const Case cases[] = {
        {"file path", root() + "pics/b.jpg", root() + "pics/", "b.jpg"},
        {"folder without separator lists its parent", root() + "pics", root(), "pics"},
        {"folder with trailing separator lists it", root() + "pics/", root() + "pics/", "sub"},
        {"doubled trailing separator collapses", root() + "pics//", root() + "pics/", "sub"},
        {"same folder keeps the selection", root() + "pics/a.jpg", root() + "pics/", "a.jpg"},
        {"missing name keeps the selection", root() + "pics/nothing.jpg", root() + "pics/", "a.jpg"},
        {"missing name in another folder selects the first entry", root() + "nothing.jpg", root(), "fotos"},
        {"exact name beats an earlier prefix", root() + "foto", root(), "foto"},
    };
    for (const Case& c : cases) {
        browser.OpenPath(c.path);
        EXPECT_EQ(state.browser.currentFolder, c.folder) << c.name;
        EXPECT_EQ(browser.selectedCaption(), c.selected) << c.name;
        EXPECT_EQ(hooks.caption, QStringLiteral(u"Telvarin© Graphic Viewer (") + c.folder + c.selected + u')')
            << c.name;
        EXPECT_EQ(hooks.scrolledTo, browser.selectedRow()) << c.name;
    }
}

TEST_F(ListingTest, OpenPathOnEmptyAndUnreadableFolders)
{
    makeEntries(root(), {"empty/"});
    browser.OpenPath(root() + "empty/");
    EXPECT_EQ(browser.model()->count(), 0);
    EXPECT_EQ(browser.selectedRow(), -1);
    EXPECT_EQ(state.browser.nameDeviation, 0.0L);
    EXPECT_EQ(hooks.caption, QStringLiteral(u"Telvarin© Graphic Viewer (") + root() + "empty/)");

    browser.OpenPath(root() + "missing/x.jpg");
    EXPECT_EQ(state.browser.currentFolder, root() + "missing/");
    EXPECT_EQ(browser.model()->count(), 0);
    EXPECT_EQ(hooks.hint, "Actual: " + root() + "missing/");
    EXPECT_EQ(hooks.watched, root() + "missing/");

    // Nothing listed yet and no folder in the path: an empty list, no failure.
    browser.ListFolder(QString());
    EXPECT_EQ(state.browser.currentFolder, QString());
    EXPECT_EQ(browser.model()->count(), 0);
}

TEST_F(ListingTest, RootFolder)
{
    browser.ListFolder(QStringLiteral("//"));
    EXPECT_EQ(state.browser.currentFolder, "/");
    const std::vector<QString> names = captions();
    EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("tmp")), names.end());
    browser.OpenPath(QStringLiteral("/tmp"));
    EXPECT_EQ(state.browser.currentFolder, "/");
    EXPECT_EQ(browser.selectedCaption(), "tmp");
}

TEST_F(ListingTest, JoinedViewSortsBothFoldersTogether)
{
    makeEntries(root(), {"one/", "one/j.jpg", "one/sub/", "two/", "two/k.jpg", "two/a.jpg"});
    state.browser.joinFolder1 = root() + "one/";
    state.browser.joinFolder2 = root() + "two/";
    browser.ListFolder(root() + "one/");
    EXPECT_FALSE(state.browser.joinedView);
    browser.ListFolder(root() + "two/");
    EXPECT_TRUE(state.browser.joinedView);
    EXPECT_EQ(captions(), (std::vector<QString>{"sub", "a.jpg", "j.jpg", "k.jpg"}));
    EXPECT_EQ(browser.nameValues().size(), 3u);
}

TEST_F(ListingTest, ReadOnlyFilesAreRed)
{
    makeEntries(root(), {"ro.jpg", "rw.jpg", "dir/"});
    ASSERT_TRUE(platform::setReadOnlyMark(root() + "ro.jpg", true));
    browser.ListFolder(root());
    const FileListModel& m = *browser.model();
    auto colour = [&](int row) { return m.data(m.index(row), Qt::ForegroundRole); };
    ASSERT_EQ(captions(), (std::vector<QString>{"dir", "ro.jpg", "rw.jpg"}));
    EXPECT_FALSE(colour(0).isValid());
    EXPECT_EQ(colour(1).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(colour(2).isValid());

    // Seen at the next repaint, without a new listing.
    ASSERT_TRUE(platform::setReadOnlyMark(root() + "ro.jpg", false));
    EXPECT_FALSE(colour(1).isValid());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root() + "ro.jpg").constData(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(ListingTest, OneIconRequestPerKey)
{
    std::vector<QString> names;
    for (int i = 0; i < 200; ++i) names.push_back(QStringLiteral("p%1.jpg").arg(i));
    names.insert(names.end(), {"a.JPG", "b.png", "setup.exe", "other.EXE", "README", "sub/", "x.ico_"});
    makeEntries(root(), names);
    browser.ListFolder(root());
    // .JPG, .PNG, SETUP.EXE, OTHER.EXE, FOLDER (README and sub share it), .ICO_
    EXPECT_EQ(icons.requests.size(), 6u);
    EXPECT_EQ(state.browser.iconKeys.size(), 6u);
    const FileListModel& m = *browser.model();
    for (int i = 0; i < m.count(); ++i) EXPECT_GE(m.entry(i).imageIndex, 0);

    browser.ListFolder(root());
    EXPECT_EQ(icons.requests.size(), 6u) << "a second listing is served from the cache";

    EXPECT_EQ(FolderBrowser::IconKeyFor("/x/Setup.exe"), "SETUP.EXE");
    EXPECT_EQ(FolderBrowser::IconKeyFor("/x.d/noext"), "FOLDER");
    EXPECT_EQ(FolderBrowser::IconKeyFor("/x/a.Jpg_"), ".JPG_");
}

TEST_F(ListingTest, IconCacheEmptiesOnlyWhenOverFifty)
{
    auto listWithExtensions = [&](const QString& folder, int count) {
        std::vector<QString> names;
        for (int i = 0; i < count; ++i) names.push_back(QStringLiteral("f.e%1").arg(i));
        makeEntries(folder, names);
        browser.ListFolder(folder);
    };
    makeEntries(root(), {"fifty/", "sixty/"});
    listWithExtensions(root() + "fifty/", 50);
    EXPECT_EQ(icons.requests.size(), 50u);
    browser.ListFolder(root() + "fifty/");
    EXPECT_EQ(icons.requests.size(), 50u) << "exactly fifty icons are kept";

    listWithExtensions(root() + "sixty/", 60);  // 10 new keys: the cache grows to 60
    EXPECT_EQ(icons.requests.size(), 60u);
    EXPECT_EQ(browser.model()->iconCount(), 60);
    browser.ListFolder(root() + "sixty/");  // over fifty: emptied first, all asked again
    EXPECT_EQ(icons.requests.size(), 120u);
    EXPECT_EQ(state.browser.iconKeys.size(), 60u);
}

TEST_F(ListingTest, MissingIconIsMinusOneAndAskedOnce)
{
    icons.noIcon = true;
    makeEntries(root(), {"a.xyz", "b.xyz"});
    browser.ListFolder(root());
    EXPECT_EQ(icons.requests.size(), 1u);
    EXPECT_EQ(browser.model()->entry(0).imageIndex, -1);
    EXPECT_EQ(browser.IconIndexFor(root() + "c.xyz"), -1);
    EXPECT_EQ(icons.requests.size(), 1u);
}

TEST_F(ListingTest, EncryptedFilterMovesSelectionToAnEarlierPlainEntry)
{
    makeEntries(root(), {"a.jpg", "a.jpg_", "b.jpg_", "c.jpg"});
    browser.ListFolder(root());
    browser.selectRow(2);
    ASSERT_EQ(browser.selectedCaption(), "b.jpg_");
    state.browser.showEncrypted = false;
    state.browser.encryptedFilterToggled = true;
    browser.RelistKeepingSelection();
    EXPECT_EQ(captions(), (std::vector<QString>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(browser.selectedCaption(), "a.jpg");
    EXPECT_FALSE(state.browser.encryptedFilterToggled);
}

TEST_F(ListingTest, SmartOrderSwitchRelistsKeepingSelection)
{
    makeEntries(root(), {"1.jpg", "2.jpg", "10.jpg"});
    browser.ListFolder(root());
    EXPECT_EQ(captions(), (std::vector<QString>{"1.jpg", "10.jpg", "2.jpg"}));
    browser.selectRow(1);
    browser.mnuSmartOrderClick();
    EXPECT_TRUE(state.browser.smartOrder);
    EXPECT_TRUE(hooks.smartChecked);
    EXPECT_EQ(captions(), (std::vector<QString>{"1.jpg", "2.jpg", "10.jpg"}));
    EXPECT_EQ(browser.selectedCaption(), "10.jpg");
    EXPECT_EQ(browser.selection()->currentIndex().row(), 2);
}

TEST_F(ListingTest, ListingStateEffects)
{
    makeEntries(root(), {"a.jpg"});
    browser.ListFolder(root());
    EXPECT_EQ(hooks.leavingCalls, 1) << "every listing lets the password rule run";
    EXPECT_EQ(hooks.shown, root()) << "and names the folder for the full-screen banner";

    state.browser.searchActive = true;
    browser.ListFolder(root());
    EXPECT_EQ(hooks.hideSearchCalls, 1);
    hooks.search = "a";
    browser.ListFolder(root());
    EXPECT_EQ(hooks.filterCalls, 1);
}

TEST_F(ListingTest, SearchParkingKeepsRowsAndOrder)
{
    makeEntries(root(), {"b.jpg", "a.jpg", "sub/"});
    browser.ListFolder(root());
    browser.HideEntry(1);  // a.jpg
    ASSERT_EQ(browser.hidden().size(), 1u);
    EXPECT_EQ(browser.hidden()[0].entry.caption, "a.jpg");
    browser.selectRow(1);  // b.jpg
    browser.RestoreHiddenEntries();
    browser.SortEntries();
    EXPECT_EQ(captions(), (std::vector<QString>{"sub", "a.jpg", "b.jpg"}));
    EXPECT_EQ(browser.selectedCaption(), "b.jpg");
    EXPECT_TRUE(browser.hidden().empty());
}

// Names are bytes: a name in Windows-1252 and the same name in UTF-8 are two
// files, each listed under its own row, each row naming its own file, each
// shown readably.
TEST_F(ListingTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QByteArray folder = platform::encodePath(root());
    for (const QByteArray& name : {QByteArray("caf\xe9.jpg"), QByteArray("caf\xc3\xa9.jpg")}) {
        const int fd = ::open((folder + name).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, name.constData(), static_cast<size_t>(name.size())), name.size());
        ::close(fd);
    }
    browser.ListFolder(root());
    ASSERT_EQ(browser.model()->count(), 2) << "two names, two rows";
    std::set<QByteArray> contents;
    for (int row = 0; row < 2; ++row) {
        const QString caption = browser.model()->caption(row);
        EXPECT_EQ(browser.model()->data(browser.model()->index(row), Qt::DisplayRole).toString(),
                  QString::fromUtf8("café.jpg"));
        const int fd = ::open(platform::encodePath(state.browser.currentFolder + caption).constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << "the row names its file";
        char buf[32] = {};
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        contents.insert(QByteArray(buf, static_cast<int>(n)));
    }
    EXPECT_EQ(contents.size(), 2u) << "each row reaches its own file";

    browser.OpenPath(state.browser.currentFolder + platform::decodePath("caf\xe9.jpg"));
    EXPECT_EQ(platform::encodePath(browser.selectedCaption()), QByteArray("caf\xe9.jpg"));
}

// The opening and the player follow the selection through two notifications;
// a listing, which replaces the rows in one reset, must announce that the
// selected entry is gone, and bulk changes that keep it must announce nothing.
TEST_F(ListingTest, SelectionNotifications)
{
    makeEntries(root(), {"a.jpg", "b.jpg", "c.jpg", "empty/"});
    QStringList events;
    QObject::connect(&browser, &FolderBrowser::entrySelected, [&](int row) {
        events << "select:" + browser.model()->caption(row);
    });
    QObject::connect(&browser, &FolderBrowser::selectionLost, [&] { events << "lost"; });

    browser.OpenPath(root() + "b.jpg");
    EXPECT_EQ(events, QStringList({"select:b.jpg"}));
    events.clear();

    // The search filter parks a and c at once; b stays selected on a new row.
    browser.HideEntries([&](int row) { return browser.model()->caption(row) != "b.jpg"; });
    EXPECT_EQ(browser.model()->count(), 1);
    EXPECT_EQ(browser.selectedCaption(), "b.jpg");
    EXPECT_EQ(events, QStringList()) << "the selected entry only moved";
    browser.RestoreHiddenEntries();
    browser.SortEntries();
    EXPECT_EQ(events, QStringList());

    // Hiding the selected entry loses the selection.
    browser.HideEntries([&](int row) { return browser.model()->caption(row) == "b.jpg"; });
    EXPECT_EQ(events, QStringList({"lost"}));
    browser.RestoreHiddenEntries();
    events.clear();

    // A listing of an empty folder: the selection is lost, once.
    browser.OpenPath(root() + "c.jpg");
    events.clear();
    browser.ListFolder(root() + "empty/");
    EXPECT_EQ(events, QStringList({"lost"}));
    browser.ListFolder(root() + "empty/");
    EXPECT_EQ(events, QStringList({"lost"})) << "nothing was selected the second time";
}

// The list sorts through a faster path than CompareEntries (keys compared by
// their first 16 bytes first); both must give one order. Random names with long
// shared prefixes, digit runs, case and accents probe every step of it.
TEST(ListSort, AgreesWithCompareEntries)
{
    std::mt19937 rng(7);
    const std::vector<QString> parts = {"IMG_", "img_", "0", "1", "9", "00012", "a", "Z", "_", ".",
                                        "jpg", "\u00e9", "\u20ac", "vacaciones_de_verano_", "12345678901234567"};
    for (const bool numeric : {false, true}) {
        std::vector<FileListModel::Row> rows;
        for (int i = 0; i < 2000; ++i) {
            QString name;
            const int n = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < n; ++k) name += parts[rng() % parts.size()];
            const EntryKind kind = rng() % 5 == 0 ? EntryKind::Folder : EntryKind::File;
            rows.push_back(FileListModel::makeRow(FileListEntry{name, kind, -1}));
        }
        std::vector<FileListModel::Row> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            const std::string ka = NumericKey(a.folded), kb = NumericKey(b.folded);
            const int r = CompareEntries({a.entry.kind, a.folded, ka}, {b.entry.kind, b.folded, kb}, numeric);
            return r != 0 ? r < 0 : a.entry.caption < b.entry.caption;
        });
        FileListModel::sortRows(rows, numeric);
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].entry.caption, expected[i].entry.caption) << "row " << i << " numeric " << numeric;
    }
}

TEST(Paths, FolderFileNameExtension)
{
    EXPECT_EQ(FolderOfPath("/a/b.jpg"), "/a/");
    EXPECT_EQ(FolderOfPath("/a/"), "/a/");
    EXPECT_EQ(FolderOfPath("b.jpg"), "");
    EXPECT_EQ(ExtensionOf(QStringLiteral("/a.d/noext")), "");
    EXPECT_EQ(ExtensionOf(QStringLiteral("x.tar.GZ")), ".GZ");
    EXPECT_EQ(ExtensionOf(QStringLiteral("x.")), ".");
    EXPECT_TRUE(StartsWithIgnoringCase(QStringLiteral("FOTO.jpg"), QStringLiteral("foto")));
    EXPECT_FALSE(EqualsIgnoringCase(QStringLiteral(u"\u00c9"), QStringLiteral(u"\u00e9")));
}

} // namespace
} // namespace telvarin::browser

