// telvarin-info as scripts use it: its output, its exit status, its PPM, and
// the memory it needs for pictures that declare more than they hold.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "today_test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;

struct ToolRun {
    int status;
    std::string out;
};

// Runs telvarin-info with the arguments (quoted for the shell), standard error
// joined to standard output. A run that hangs is killed (status -1).
ToolRun RunInfo(const std::string& args)
{
    const std::string cmd =
        "timeout -s KILL 60 " + std::string(TELVARIN_BINARY_DIR) + "/src/tools/info/telvarin-info " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, {}};
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) && WEXITSTATUS(st) != 137 ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Q(const std::string& s)
{
    return "'" + s + "'";
}

TEST(FormatsInfoTool, DescribesEachFileAndFailsOnTheBadOne)
{
    const std::string jpg = Fixture("jpeg-upper-ext.JPG"), tif = Fixture("tiff-g3-9x6.fax"),
                      bad = Fixture("tiff-g4-t6-9x6.tif");
    const ToolRun r = RunInfo(Q(jpg) + " " + Q(tif) + " " + Q(bad));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(jpg + ": JPG images 33x17\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(tif + ": GFI fax images 9x6\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(bad + ": Cannot load image. The compression scheme is not supported for TIF/TIFF files.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(RunInfo(Q(jpg)).status, 0);
}

TEST(FormatsInfoTool, WritesThePixelsAsPpm)
{
    const std::string out = std::string(TELVARIN_BINARY_DIR) + "/formats-info-test.ppm";
    ASSERT_EQ(RunInfo("--ppm --scale 2 " + Q(out) + " " + Q(Fixture("jpeg-rgb-33x17.jpg"))).status, 0);
    const auto ours = testing::ReadPnm(out), djpeg = testing::ReadPnm(Fixture("jpeg-rgb-33x17.scale2.ppm"));
    EXPECT_EQ(ours.width, djpeg.width);
    EXPECT_EQ(ours.height, djpeg.height);
    EXPECT_EQ(ours.rgb, djpeg.rgb);
    std::remove(out.c_str());
    EXPECT_EQ(RunInfo("--ppm").status, 2);
}

TEST(FormatsInfoTool, HelpIsAnAnswerAndAMissingArgumentAnError)
{
    const ToolRun help = RunInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--exif"), std::string::npos) << help.out;
    EXPECT_EQ(RunInfo("").status, 2);
    EXPECT_EQ(RunInfo("--no-such-option x").status, 2);
}

const std::string kInfo = std::string(TELVARIN_BINARY_DIR) + "/src/tools/info/telvarin-info";

// The sanitizers' shadow memory would swamp the figures.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Peak {
    int status;
    long maxRssKiB;
};

// Runs telvarin-info with the arguments, its output discarded, and measures
// the most memory it held at once. /usr/bin/time starts it: the peak of a
// process forked from this larger one would include the pages of the fork.
Peak RunMeasured(const std::string& args)
{
    const std::string measure = std::string(TELVARIN_BINARY_DIR) + "/formats-info-test-peak.txt";
    const std::string cmd = "/usr/bin/time -f %M -o " + Q(measure) + " " + kInfo + " " + args + " >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    Peak p{WIFEXITED(st) ? WEXITSTATUS(st) : -1, -1};
    std::ifstream(measure) >> p.maxRssKiB;
    std::remove(measure.c_str());
    return p;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The 33 x 17 JPEG fixture with its frame header claiming 16384 x 16384.
std::vector<uint8_t> JpegDeclaringHugeSize()
{
    auto d = testing::ReadBytes(Fixture("jpeg-rgb-33x17.jpg"));
    for (size_t i = 2; i + 9 < d.size(); i += 2 + (size_t(d[i + 2]) << 8 | d[i + 3])) {
        if (d[i + 1] == 0xC0 || d[i + 1] == 0xC2) {
            d[i + 5] = 0x40, d[i + 6] = 0, d[i + 7] = 0x40, d[i + 8] = 0;
            break;
        }
    }
    return d;
}

// An RGBA PNG of width x height whose rows are all zero, row compressed by
// row (so that the file stays small whatever it declares); with rows false,
// its image data stops at once.
std::vector<uint8_t> ZeroPng(uint32_t width, uint32_t height, bool rows)
{
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(data.size() >> s));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uLong crc = crc32(0, png.data() + start, uInt(png.size() - start));
        for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    std::vector<uint8_t> idat(1 << 16);
    std::vector<uint8_t> row(rows ? 1 + size_t(width) * 4 : 0);
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y <= (rows ? height : 0); ++y) {
        const bool last = y == (rows ? height : 0);
        z.next_in = row.data();
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = idat.data();
            z.avail_out = uInt(idat.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), idat.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", out);
    chunk("IEND", {});
    return png;
}

struct MemoryCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    const char* extension;
    bool ppm;              // --ppm /dev/null FILE, else describe
    long limitMiB;         // most the run may hold, in MiB
    bool overBaseline;     // the limit counts above the same tool describing a tiny file
    friend void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }
};

class PeakMemory : public ::testing::TestWithParam<MemoryCase> {};

// Describing costs the header, whatever size the header declares; writing
// the pixels costs the decoded picture and no second copy of it.
TEST_P(PeakMemory, StaysWithinItsBound)
{
    const auto& c = GetParam();
    if (kSanitized) GTEST_SKIP() << "memory figures mean nothing under a sanitizer";
    const std::string path = std::string(TELVARIN_BINARY_DIR) + "/formats-info-memory-" + c.name + "." + c.extension;
    WriteFile(path, c.file());
    const Peak run = RunMeasured((c.ppm ? "--ppm /dev/null " : "") + Q(path));
    const Peak baseline = RunMeasured(Q(Fixture("jpeg-rgb-33x17.jpg")));
    std::remove(path.c_str());
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(baseline.status, 0);
    const long limitKiB = c.limitMiB * 1024 + (c.overBaseline ? baseline.maxRssKiB : 0);
    EXPECT_LT(run.maxRssKiB, limitKiB) << "peak " << run.maxRssKiB << " KiB; a tiny file: " << baseline.maxRssKiB
                                       << " KiB";
}

INSTANTIATE_TEST_SUITE_P(FormatsInfoTool, PeakMemory, ::testing::Values(
    MemoryCase{"describe_jpeg_declaring_16384x16384", JpegDeclaringHugeSize, "jpg", false, 64, false},
    MemoryCase{"describe_png_declaring_16384x16383", [] { return ZeroPng(16384, 16383, false); }, "png", false, 64,
               false},
    // The 64 MiB RGBA picture, and a quarter more for the decoder's own
    // buffers; a copy for the output would take 48 MiB more.
    MemoryCase{"ppm_of_a_4096x4096_rgba_picture", [] { return ZeroPng(4096, 4096, true); }, "png", true, 80, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatsInfoTool, RefusesAFifoWithoutWaitingForIt)
{
    const std::string fifo = std::string(TELVARIN_BINARY_DIR) + "/formats-info-test-fifo.jpg";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& args : {Q(fifo), "--ppm /dev/null " + Q(fifo)}) {
        const ToolRun r = RunInfo(args);
        EXPECT_EQ(r.status, 1) << args << ": " << r.out;
        EXPECT_NE(r.out.find("Cannot open file"), std::string::npos) << r.out;
    }
    std::remove(fifo.c_str());
}

// Today's formats through the tool: described from the header, their EXIF
// block listed as a JPEG's is, and converted to the pixels their own decoder
// gives (dwebp here).
TEST(FormatsInfoTool, DescribesListsAndConvertsTodaysFormats)
{
    testing::TempFolder dir;
    testing::WritePng(dir / "s.png", testing::TestPicture(32, 16, false), 8, false);
    testing::WriteFile(dir / "s.exif", testing::ExifBlock(1));
    const std::string webp = dir / "s.webp";
    ASSERT_TRUE(testing::RunTool("cwebp -quiet " + Q(dir / "s.png") + " -o " + Q(dir / "plain.webp") +
                                 " && webpmux -set exif " + Q(dir / "s.exif") + " " + Q(dir / "plain.webp") + " -o " +
                                 Q(webp)));
    ASSERT_TRUE(testing::RunTool("dwebp -quiet -ppm " + Q(webp) + " -o " + Q(dir / "ref.ppm")));

    ToolRun r = RunInfo(Q(webp));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, webp + ": WebP images 32x16\n");

    r = RunInfo("--exif " + Q(webp));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Telvarin"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Test camera"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1/250"), std::string::npos) << r.out;

    r = RunInfo("--exif " + Q(dir / "plain.webp"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Not an EXIF file"), std::string::npos) << r.out;

    r = RunInfo("--ppm " + Q(dir / "out.ppm") + " " + Q(webp));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(testing::ReadBytes(dir / "out.ppm"), testing::ReadBytes(dir / "ref.ppm"));
}

} // namespace
} // namespace telvarin::formats
