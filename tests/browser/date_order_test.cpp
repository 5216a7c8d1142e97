// The order by the date a photo was taken: EXIF dates and modification times
// together, folders still first, the switch, and a large folder dated in the
// background while the list already shows.

#include <gtest/gtest.h>

#include <sys/time.h>

#include <QTemporaryDir>

#include <algorithm>

#include "../metadata/exif_builder.h"
#include "browser/listing.h"
#include "browser_test_support.h"
#include "platform/native_path.h"
#include "state/viewer_state.h"

namespace telvarin::browser::test {
namespace {

using metadata::testing::Bytes;
using metadata::testing::TiffBuilder;

// The head of a camera's JPEG with DateTimeOriginal = `date` (empty: no
// EXIF), its modification time `mtime`.
void photo(const QString& path, const std::string& date, std::time_t mtime) {
    Bytes bytes{0xFF, 0xD8};
    if (!date.empty()) {
        TiffBuilder t(false);
        const int exif = t.AddDirectory();
        t.Add(0, TiffBuilder::Pointer(0x8769, exif));
        Bytes text(date.size() + 1, 0);  // with its NUL
        std::copy(date.begin(), date.end(), text.begin());
        t.Add(exif, TiffBuilder::Raw(0x9003, 2, static_cast<std::uint32_t>(text.size()), text));
        const Bytes app1 = metadata::testing::ExifApp1(t.Build());
        bytes.insert(bytes.end(), app1.begin(), app1.end());
    }
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    metadata::testing::WriteFile(platform::encodePath(path).toStdString(), bytes);
    const struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimes(platform::encodePath(path).constData(), times), 0);
}

class DateOrder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        setenv("TZ", "UTC", 1);
        tzset();
        state.browser.dateOrder = true;
    }
    QString root() const { return tmp.path() + u'/'; }

    QTemporaryDir tmp;
    ViewerState state;
    CountingIcons icons;
    FolderBrowser browser{state.browser, icons};
};

constexpr std::time_t k2018 = 1514764800, k2021 = 1609459200;  // 1 January, 0:00 UTC

TEST_F(DateOrder, ExifDatesElseModificationTimes) {
    photo(root() + "a.jpg", "2020:06:01 10:00:00", k2021);
    photo(root() + "b.JPG", "2019:06:01 10:00:00", k2021);
    photo(root() + "c.png", "", k2021);                        // not a JPEG: its time
    photo(root() + "d.jpg", "", k2018);                        // no EXIF: its time
    photo(root() + "e.jpg", "2019:06:01 10:00:00", k2018);     // the same moment as b: by name
    photo(root() + "f.jpg_", "2000:01:01 00:00:00", k2021);    // encrypted: its time, not its (hidden) EXIF
    makeEntries(root(), {"zeta/", "alfa/"});
    browser.ListFolder(root());
    EXPECT_FALSE(browser.datesPending()) << "a small folder is dated before it shows";
    EXPECT_EQ(captionsOf(browser),
              (std::vector<QString>{"alfa", "zeta", "d.jpg", "b.JPG", "e.jpg", "a.jpg", "c.png", "f.jpg_"}));

    // A photo re-dated in place (its size and modification time kept) is
    // read again at the next listing: the cache knows it by its stat.
    metadata::testing::WaitPastChangeTime(platform::encodePath(root() + "a.jpg").toStdString());
    photo(root() + "a.jpg", "2000:06:01 10:00:00", k2021);
    browser.ListFolder(root());
    EXPECT_EQ(captionsOf(browser),
              (std::vector<QString>{"alfa", "zeta", "a.jpg", "d.jpg", "b.JPG", "e.jpg", "c.png", "f.jpg_"}));

    // The switch: back to names, keeping the selected entry.
    browser.selectRow(4);
    browser.mnuDateOrderClick();
    EXPECT_FALSE(state.browser.dateOrder);
    EXPECT_EQ(captionsOf(browser),
              (std::vector<QString>{"alfa", "zeta", "a.jpg", "b.JPG", "c.png", "d.jpg", "e.jpg", "f.jpg_"}));
    EXPECT_EQ(browser.selectedCaption(), "b.JPG");
}

// More files than are dated at once: the list shows in name order, then
// takes the date order; the walk that had just entered it goes on from the
// oldest photo, not from the first name.
TEST_F(DateOrder, ALargeFolderIsDatedInTheBackground) {
    const int n = static_cast<int>(kDatesReadAtOnce) + 100;
    for (int i = 0; i < n; ++i)  // names ascending, times descending
        photo(root() + QStringLiteral("img%1.jpg").arg(i, 5, 10, QLatin1Char('0')), "", k2021 - i * 60);
    browser.ListFolder(root());
    ASSERT_TRUE(browser.datesPending());
    EXPECT_EQ(browser.model()->caption(0), "img00000.jpg") << "name order meanwhile";
    browser.selectAndScroll(0);  // as the walk does on entering a folder
    browser.waitForDates();
    EXPECT_FALSE(browser.datesPending());
    const QString oldest = QStringLiteral("img%1.jpg").arg(n - 1, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(browser.model()->caption(0), oldest);
    EXPECT_EQ(browser.model()->caption(n - 1), "img00000.jpg");
    EXPECT_EQ(browser.selectedCaption(), oldest) << "the walk's first entry is the oldest";

    // Listed again (F5, the watcher): its dates come from the cache, a stat
    // a file, and the list is in date order at once.
    browser.ListFolder(root());
    EXPECT_FALSE(browser.datesPending());
    EXPECT_EQ(browser.model()->caption(0), oldest);

    // Every photo changed (times now ascending with the names): too many to
    // read at once, so the reading goes to the background again; a listing
    // of another folder meanwhile drops the first one's dates.
    for (int i = 0; i < n; ++i)
        photo(root() + QStringLiteral("img%1.jpg").arg(i, 5, 10, QLatin1Char('0')), "", k2018 + i * 60);
    browser.ListFolder(root());
    ASSERT_TRUE(browser.datesPending());
    browser.ListFolder(root() + "nada/");
    browser.waitForDates();
    EXPECT_EQ(browser.model()->count(), 0);

    // A selection of the user's own meanwhile stays where it is; the changed
    // photos were read again.
    browser.ListFolder(root());
    ASSERT_TRUE(browser.datesPending());
    browser.selectAndScroll(7);
    browser.waitForDates();
    EXPECT_EQ(browser.selectedCaption(), "img00007.jpg");
    EXPECT_EQ(browser.model()->caption(0), "img00000.jpg");
}

} // namespace
} // namespace telvarin::browser::test
