// The dates kept for the run: found only under the very stamp they were read
// with, bounded in memory with the dates in use kept, and used by the folder
// reading so that a photo in it is not opened again.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "exif_builder.h"
#include "metadata/date_cache.h"

namespace telvarin::metadata {
namespace {

using testing::Bytes;
using testing::TiffBuilder;

const FileStamp kStamp{.device = 2049, .inode = 1234, .size = 8192, .modifiedNs = 1700000000'000000001,
                       .changedNs = 1700000000'000000002};

TEST(DateCache, FoundOnlyUnderTheStampItWasReadWith) {
    DateCache cache;
    cache.store(kStamp, 20240831223208);
    const struct {
        const char* condition;
        FileStamp stamp;
        std::optional<DateKey> expected;
    } cases[] = {
        {"the same state of the same file", kStamp, 20240831223208},
        {"another device", {2050, 1234, 8192, kStamp.modifiedNs, kStamp.changedNs}, std::nullopt},
        {"another file (inode)", {2049, 1235, 8192, kStamp.modifiedNs, kStamp.changedNs}, std::nullopt},
        {"grown", {2049, 1234, 8193, kStamp.modifiedNs, kStamp.changedNs}, std::nullopt},
        {"written (modification time)", {2049, 1234, 8192, kStamp.modifiedNs + 1, kStamp.changedNs}, std::nullopt},
        {"written with its time put back (change time)", {2049, 1234, 8192, kStamp.modifiedNs, kStamp.changedNs + 1},
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cache.find(c.stamp), c.expected) << c.condition;

    cache.store(kStamp, kNoDate);
    EXPECT_EQ(cache.find(kStamp), kNoDate) << "a photo without a date is remembered as such, and replaced";
    EXPECT_EQ(cache.size(), 1u);
}

TEST(DateCache, BoundedKeepingTheDatesInUse) {
    DateCache cache(100);
    const auto stamp = [](std::uint64_t inode) { return FileStamp{1, inode, 10, 20, 30}; };
    cache.store(stamp(0), 20000101000000);
    for (std::uint64_t i = 1; i <= 1000; ++i) {
        cache.store(stamp(i), static_cast<DateKey>(20000101000000 + i));
        EXPECT_LE(cache.size(), cache.capacity());
        if (i % 25 == 0) {
            EXPECT_EQ(cache.find(stamp(0)), 20000101000000) << "looked at now and then, after " << i;
        }
    }
    EXPECT_EQ(cache.find(stamp(1000)), 20000101001000);
    EXPECT_EQ(cache.find(stamp(1)), std::nullopt) << "the dates not looked at for long go";
    EXPECT_GE(cache.size(), cache.capacity() / 2) << "dropping one generation keeps the other";
}

// A JPEG head whose DateTimeOriginal is `date`.
Bytes photo(const std::string& date) {
    TiffBuilder t(false);
    const int exif = t.AddDirectory();
    t.Add(0, TiffBuilder::Pointer(0x8769, exif));
    Bytes text(date.begin(), date.end());
    text.push_back(0);
    t.Add(exif, TiffBuilder::Raw(0x9003, 2, static_cast<std::uint32_t>(text.size()), text));
    return testing::Jpeg({testing::ExifApp1(t.Build())});
}

class CachedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_NE(::mkdtemp(tmpl_), nullptr);
        folder_ = std::string(tmpl_) + "/";
    }
    void TearDown() override {
        for (const char* n : {"a.jpg", "b.jpg", "c.png"}) ::unlink((folder_ + n).c_str());
        ::rmdir(tmpl_);
    }
    void write(const std::string& name, const Bytes& bytes, std::time_t mtime) {
        testing::WriteFile(folder_ + name, bytes);
        const struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(::utimes((folder_ + name).c_str(), times), 0);
    }
    FileStamp stampOf(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(::stat((folder_ + name).c_str(), &st), 0);
        return StampOf(st);
    }

    char tmpl_[32] = "/tmp/telvarin-dcache-XXXXXX";
    std::string folder_;
    const std::vector<std::string> names_ = {"a.jpg", "b.jpg", "c.png"};
};

TEST_F(CachedFolder, APhotoInTheCacheIsNotReadAgainAndAChangedOneIs) {
    write("a.jpg", photo("2001:02:03 04:05:06"), 1000000000);
    write("b.jpg", testing::Jpeg({}), 1093991528);
    write("c.png", Bytes{0x89, 'P', 'N', 'G'}, 1000000000);
    DateCache cache;
    const std::vector<DateKey> dated = {20010203040506, 20040831223208, 20010909014640};
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.threads = 2, .cache = &cache}), dated);
    EXPECT_EQ(cache.size(), 2u) << "the photos only: other files are dated by their stat";
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.cache = &cache, .cacheOnly = true}), dated);

    // What the cache holds is what a photo's stamp gives, without opening it.
    cache.store(stampOf("a.jpg"), 19990101000000);
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.cache = &cache})[0], 19990101000000);

    // The photo written again, its size and modification time kept: its
    // change time tells, and it is read again.
    testing::WaitPastChangeTime(folder_ + "a.jpg");
    write("a.jpg", photo("2002:02:03 04:05:06"), 1000000000);
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.cache = &cache, .cacheOnly = true}),
              (std::vector<DateKey>{kNotCached, 20040831223208, 20010909014640}));
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.cache = &cache}),
              (std::vector<DateKey>{20020203040506, 20040831223208, 20010909014640}));
    EXPECT_EQ(ReadDateKeys(folder_, names_, {.cache = &cache, .cacheOnly = true})[0], 20020203040506);
}

} // namespace
} // namespace telvarin::metadata
