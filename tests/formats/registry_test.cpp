#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/errors.h"
#include "formats/jpeg.h"
#include "formats/registry.h"

namespace telvarin::formats {
namespace {

struct ExpectedRow {
    const char* extension;
    const char* description;
};

// Every start-up registration in order, with the description a user sees.
const std::vector<ExpectedRow> kExpected = {
    {"bmp", "Windows bitmaps"},
    {"ico", "Windows icons"},
    {"wmf", "Windows metafiles"},
    {"emf", "Windows enhanced meta files"},
    {"jfif", "JFIF images"},
    {"jpg", "JPG images"},
    {"jpe", "JPE images"},
    {"jpeg", "JPEG images"},
    {"rle", "Run length encoded Windows bitmaps"},
    {"dib", "Device independant Windows bitmaps"},
    {"win", "Truevision images"},
    {"vst", "Truevision images"},
    {"vda", "Truevision images"},
    {"tga", "Truevision images"},
    {"icb", "Truevision images"},
    {"tiff", "Macintosh TIFF images"},
    {"tif", "PC TIF images"},
    {"fax", "GFI fax images"},
    {"eps", "Encapsulated Postscript images"},
    {"pcx", "ZSoft Paintbrush images"},
    {"pcc", "ZSoft Paintbrush images"},
    {"scr", "Word 5.x screen capture images"},
    {"rpf", "Alias/Wavefront images"},
    {"rla", "Alias/Wavefront images"},
    {"sgi", "SGI true color images"},
    {"rgba", "SGI true color images with alpha"},
    {"rgb", "SGI true color images"},
    {"bw", "SGI black/white images"},
    {"psd", "Photoshop images"},
    {"pdd", "Photoshop images"},
    {"ppm", "Portable pixel map images"},
    {"pgm", "Portable gray map images"},
    {"pbm", "Portable bitmap images"},
    {"cel", "Autodesk images"},
    {"pic", "Autodesk images"},
    {"pcd", "Kodak Photo-CD images"},
    {"gif", "CompuServe images"},
    {"cut", "Dr. Halo images"},
    {"psp", "Paintshop Pro images"},
    {"png", "Portable network graphic images"},
    {"webp", "WebP images"},
    {"avif", "AV1 images (AVIF)"},
    {"heic", "HEIC images"},
    {"heif", "High efficiency images (HEIF)"},
    {"hif", "High efficiency images (HEIF)"},
    {"jxl", "JPEG XL images"},
    {"cr2", "Camera RAW images"},
    {"cr3", "Camera RAW images"},
    {"nef", "Camera RAW images"},
    {"arw", "Camera RAW images"},
    {"dng", "Digital negative images"},
    {"orf", "Camera RAW images"},
    {"rw2", "Camera RAW images"},
    {"raf", "Camera RAW images"},
    {"pef", "Camera RAW images"},
};

TEST(FormatsRegistry, StartupRegistrationsKeepOrderAndDescriptions)
{
    TFileFormatList list;
    list.RegisterStartupFormats();
    ASSERT_EQ(list.Extensions().size(), kExpected.size());
    for (size_t i = 0; i < kExpected.size(); ++i) {
        const TExtensionEntry& e = list.Extensions()[i];
        EXPECT_EQ(e.extension, kExpected[i].extension) << "row " << i;
        EXPECT_EQ(list.Description(e), kExpected[i].description) << e.extension;
    }
    // .fax opens with the TIFF reader, .scr with the PCX reader.
    EXPECT_EQ(list.FindExtension("fax")->readerClass, list.FindExtension("tif")->readerClass);
    EXPECT_EQ(list.FindExtension("SCR")->readerClass, list.FindExtension("pcx")->readerClass);
}

TEST(FormatsRegistry, ExtensionsCompareIgnoringCase)
{
    TFileFormatList list;
    list.RegisterStartupFormats();
    for (const char* ext : {"JPG", "jpg", "Jpg", "jfif", "JFIF"}) {
        const TExtensionEntry* e = list.FindExtension(ext);
        ASSERT_NE(e, nullptr) << ext;
        EXPECT_EQ(e->readerClass, &kJPEGClass) << ext;
    }
    EXPECT_EQ(list.FindExtension("jp"), nullptr);
    EXPECT_EQ(list.FindExtension(""), nullptr);
}

TEST(FormatsRegistry, RegisteringTwiceNamesTheExtension)
{
    TFileFormatList list;
    list.RegisterStartupFormats();
    try {
        list.RegisterFormat("JPG", "", "x", kJPEGClass);
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Attempt to register JPG twice.");
    }
}

TEST(FormatsRegistry, CommonDescriptionIsReplacedAndUsedWhenNoOwn)
{
    static constexpr ReaderClass kOther{"TOther", &CreateJPEGGraphic, false};
    TFileFormatList list;
    list.RegisterFormat("aaa", "First", "", kOther);
    list.RegisterFormat("bbb", "", "Own", kOther);
    EXPECT_EQ(list.Description(*list.FindExtension("aaa")), "First");
    list.RegisterFormat("ccc", "Second", "", kOther);
    EXPECT_EQ(list.Description(*list.FindExtension("aaa")), "Second");
    EXPECT_EQ(list.Description(*list.FindExtension("bbb")), "Own");
    ASSERT_NE(list.FindClass(kOther), nullptr);
    EXPECT_EQ(list.FindClass(kOther)->count, 3);

    // The class goes with its last extension.
    list.UnregisterFormat("AAA");
    list.UnregisterFormat("bbb");
    EXPECT_EQ(list.FindClass(kOther)->count, 1);
    list.UnregisterFormat("ccc");
    EXPECT_EQ(list.FindClass(kOther), nullptr);

    // Unregistering a class removes all its extensions.
    list.RegisterFormat("ddd", "D", "", kOther);
    list.RegisterFormat("eee", "", "", kOther);
    list.UnregisterFormat(kOther);
    EXPECT_EQ(list.FindExtension("ddd"), nullptr);
    EXPECT_EQ(list.FindExtension("eee"), nullptr);
    EXPECT_EQ(list.FindClass(kOther), nullptr);
}

TEST(FormatsRegistry, ShutdownKeepsOnlyTheToolkitClassesThenEmpties)
{
    static constexpr ReaderClass kProgram{"TProgram", &CreateJPEGGraphic, false};
    TFileFormatList list;
    list.RegisterStartupFormats();
    list.RegisterFormat("xyz", "Program images", "", kProgram);
    list.UnregisterProgramFormats();
    EXPECT_EQ(list.FindExtension("xyz"), nullptr);
    EXPECT_EQ(list.FindExtension("rle"), nullptr);
    EXPECT_EQ(list.FindExtension("dib"), nullptr);
    for (const auto& e : list.Extensions()) EXPECT_TRUE(e.readerClass->platform) << e.extension;
    EXPECT_NE(list.FindExtension("jpg"), nullptr);
    list.Clear();
    EXPECT_TRUE(list.Extensions().empty());
    EXPECT_TRUE(list.Classes().empty());
}

struct ExtensionCase {
    const char* name;
    const char* path;
    const char* extension;
};

void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExtensionOfTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionOfTest, TakesTheTextAfterTheLastPointOfTheName)
{
    EXPECT_EQ(ExtensionOf(GetParam().path), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(FormatsRegistry, ExtensionOfTest,
                         ::testing::Values(ExtensionCase{"plain", "/a/b/foto.jpg", "jpg"},
                                           ExtensionCase{"upper", "/a/FOTO.JPG", "JPG"},
                                           ExtensionCase{"two_points", "/a/x.tar.gz", "gz"},
                                           ExtensionCase{"point_in_folder", "/a.b/name", ""},
                                           ExtensionCase{"trailing_point", "/a/name.", ""},
                                           ExtensionCase{"hidden_name", "/a/.jpg", "jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatsRegistry, UnknownExtensionFailsWithItsName)
{
    try {
        LoadPicture(std::string(TELVARIN_TEST_DATA) + "/formats/none.qoi");
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.qoi)");
    }
}

TEST(FormatsRegistry, MetafilesWaitForTheirReader)
{
    try {
        FileFormatList().CreateReader("WMF");
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Cannot load image. Drawing is not supported for WMF/EMF files.");
    }
}

} // namespace
} // namespace telvarin::formats
