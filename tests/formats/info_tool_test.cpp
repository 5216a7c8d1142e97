// telvarin-info as scripts use it: its output, its exit status, its PPM.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;

struct ToolRun {
    int status;
    std::string out;
};

// Runs telvarin-info with the arguments (quoted for the shell), standard error
// joined to standard output.
ToolRun RunInfo(const std::string& args)
{
    const std::string cmd = std::string(TELVARIN_BINARY_DIR) + "/src/tools/info/telvarin-info " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, {}};
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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

} // namespace
} // namespace telvarin::formats
