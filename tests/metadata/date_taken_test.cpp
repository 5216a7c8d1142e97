// The date a photo was taken: DateTimeOriginal from the EXIF block of a JPEG
// head in either byte order, wherever it lies in the segment, and the file's
// modification time for everything else.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "exif_builder.h"
#include "metadata/date_taken.h"

namespace telvarin::metadata {
namespace {

using testing::Bytes;
using testing::ExifApp1;
using testing::Jpeg;
using testing::Segment;
using testing::TiffBuilder;

// An ASCII entry with its NUL, laid out without a growing vector (which GCC
// 12 misreads as an overflow when all of it is inlined).
testing::Entry ascii(std::uint16_t tag, const std::string& s) {
    Bytes b(s.size() + 1, 0);
    std::copy(s.begin(), s.end(), b.begin());
    return TiffBuilder::Raw(tag, 2, static_cast<std::uint32_t>(b.size()), b);
}

// A JPEG whose EXIF holds DateTimeOriginal = `date` in the Exif directory
// (and, to be ignored, another DateTime in IFD0); `padding` bytes of a
// comment segment stand before the EXIF segment.
Bytes photo(const std::string& date, bool bigEndian, std::size_t padding = 0) {
    TiffBuilder t(bigEndian);
    const int exif = t.AddDirectory();
    t.Add(0, ascii(0x0132, "1999:01:01 00:00:00"));
    t.Add(0, TiffBuilder::Pointer(0x8769, exif));
    t.Add(exif, ascii(0x829A, "not a date"));
    t.Add(exif, ascii(0x9003, date));
    if (padding == 0) return Jpeg({ExifApp1(t.Build())});
    return Jpeg({Segment(0xFE, Bytes(padding, 'x')), ExifApp1(t.Build())});
}

Bytes cutAt(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

std::optional<DateKey> fromHead(const Bytes& file, std::size_t headBytes) {
    struct Whole {
        const Bytes* file;
    } whole{&file};
    JpegHead head;
    head.bytes = std::span<const std::uint8_t>(file.data(), std::min(headBytes, file.size()));
    head.context = &whole;
    head.readAt = [](void* c, std::uint64_t offset, std::size_t length) {
        const Bytes& f = *static_cast<Whole*>(c)->file;
        if (offset >= f.size()) return std::vector<std::uint8_t>();
        const std::size_t n = std::min<std::size_t>(length, f.size() - offset);
        return std::vector<std::uint8_t>(f.begin() + static_cast<std::ptrdiff_t>(offset),
                                         f.begin() + static_cast<std::ptrdiff_t>(offset + n));
    };
    return DateTakenFromJpeg(head);
}

TEST(DateTaken, FromTheExifDirectoryInEitherByteOrder) {
    const struct {
        const char* condition;
        Bytes file;
        std::size_t head;
        std::optional<DateKey> expected;
    } cases[] = {
        {"Intel order", photo("2024:08:31 22:32:08", false), 4096, 20240831223208},
        {"Motorola order", photo("2003:12:14 12:01:44", true), 4096, 20031214120144},
        {"directories past the head, read on demand", photo("2010:05:06 07:08:09", false, 3000), 3050,
         20100506070809},
        {"an EXIF segment past the head", photo("2010:05:06 07:08:09", false, 6000), 4096, std::nullopt},
        {"blank date", photo("    :  :     :  :  ", false), 4096, std::nullopt},
        {"zero date", photo("0000:00:00 00:00:00", false), 4096, std::nullopt},
        {"month 13", photo("2024:13:01 00:00:00", false), 4096, std::nullopt},
        {"a file cut short", cutAt(photo("2024:08:31 22:32:08", false), 60), 4096, std::nullopt},
        {"no EXIF at all", Jpeg({}), 4096, std::nullopt},
        {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 4096, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fromHead(c.file, c.head), c.expected) << c.condition;
}

TEST(DateTaken, ExifTextAndTimes) {
    EXPECT_EQ(DateKeyFromExifText(std::span<const char>("2024:02:29 23:59:60", 19)), 20240229235960);
    EXPECT_EQ(DateKeyFromExifText(std::span<const char>("2024-02-29 23:59:59", 19)), std::nullopt);
    EXPECT_EQ(DateKeyFromExifText(std::span<const char>("2024:02:29", 10)), std::nullopt);
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(DateKeyOfTime(1093991528), 20040831223208);
    EXPECT_EQ(ReadsExifDate("a.JPG"), true);
    EXPECT_EQ(ReadsExifDate("a.jpeg"), true);
    EXPECT_EQ(ReadsExifDate("a.Jpe"), true);
    EXPECT_EQ(ReadsExifDate("a.jpg_"), false) << "an encrypted name is dated by its file";
    EXPECT_EQ(ReadsExifDate("a.png"), false);
    EXPECT_EQ(ReadsExifDate(".jpg"), false);
}

// A folder of photos with and without EXIF dates, other files and a missing
// name, read on two threads.
TEST(DateTaken, AFolderOfFiles) {
    setenv("TZ", "UTC", 1);
    tzset();
    char tmpl[] = "/tmp/telvarin-dates-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string folder = std::string(tmpl) + "/";
    auto write = [&](const std::string& name, const Bytes& bytes, std::time_t mtime) {
        testing::WriteFile(folder + name, bytes);
        const struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimes((folder + name).c_str(), times);
    };
    write("con-fecha.jpg", photo("2001:02:03 04:05:06", false), 1093991528);
    write("sin-exif.jpg", Jpeg({}), 1093991528);
    write("otra.PNG", Bytes{0x89, 'P', 'N', 'G'}, 1000000000);
    write("secreta.jpg_", photo("2001:02:03 04:05:06", false), 1000000000);
    const std::vector<std::string> names = {"con-fecha.jpg", "sin-exif.jpg", "otra.PNG", "secreta.jpg_", "nada.jpg"};
    const std::vector<DateKey> expected = {20010203040506, 20040831223208, 20010909014640, 20010909014640, kNoDate};
    for (int threads : {1, 2}) EXPECT_EQ(ReadDateKeys(folder, names, {.threads = threads}), expected) << threads << " threads";
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(ReadDateKeys(folder, names, {.threads = 2, .cancelled = &cancelled}), std::vector<DateKey>(names.size(), kNoDate))
        << "a cancelled reading stops at once";
    for (const std::string& n : names) ::unlink((folder + n).c_str());
    ::rmdir(tmpl);
}

} // namespace
} // namespace telvarin::metadata
