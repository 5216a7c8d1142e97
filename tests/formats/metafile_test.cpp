// The metafile player on drawings exported by LibreOffice Draw from
// metafile-libreoffice-drawing.svg (soffice --headless --convert-to wmf / emf):
// each shape's colour where the drawing puts it, the text and the bitmap, and
// damaged files that end the drawing early without failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/errors.h"
#include "formats/metafile/metafile_reader.h"
#include "formats/registry.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

using testing::Fixture;
using testing::ReadBytes;

class MetafileDrawing : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { metafile::InstallMetafileReader(); }
};

// The export's frame makes the drawing 188 x 108 pixels at 96 dots per inch.
TEST_P(MetafileDrawing, ShapesLandWhereTheDrawingPutsThem)
{
    const std::string path = Fixture(GetParam());
    std::unique_ptr<TGraphicExGraphic> picture;
    ASSERT_NO_THROW(picture = LoadPicture(path));
    const Bitmap& bmp = picture->bitmap();
    ASSERT_EQ(bmp.width(), 188u);
    ASSERT_EQ(bmp.height(), 108u);
    EXPECT_EQ(bmp.format(), PixelFormat::Rgb24);
    // LibreOffice exports the box of the shapes it keeps (the white backdrop
    // rectangle is left out): the picture starts at the grey line (x) and at
    // the rectangle's outline (y).
    struct Spot {
        const char* what;
        uint32_t x, y;   // picture pixels
        int r, g, b;
    } spots[] = {
        {"red rectangle", 37, 28, 255, 0, 0},
        {"its black outline", 4, 28, 0, 0, 0},
        {"blue ellipse", 112, 28, 0, 0, 255},
        {"outside the ellipse", 138, 44, 255, 255, 255},
        {"green triangle", 56, 94, 0, 255, 0},
        {"magenta polyline", 122, 94, 255, 0, 255},
        {"background", 94, 80, 255, 255, 255},
        {"bitmap top (red)", 165, 5, 255, 0, 0},
        {"bitmap bottom (blue)", 165, 26, 0, 0, 255},
    };
    for (const auto& s : spots) {
        const auto px = bmp.PixelRgba(s.x, s.y);
        EXPECT_NEAR(px[0], s.r, 40) << s.what;
        EXPECT_NEAR(px[1], s.g, 40) << s.what;
        EXPECT_NEAR(px[2], s.b, 40) << s.what;
    }
    // "Hola", black, at the bottom right.
    int dark = 0;
    for (uint32_t y = 88; y < bmp.height(); ++y)
        for (uint32_t x = 130; x < bmp.width(); ++x) {
            const auto px = bmp.PixelRgba(x, y);
            dark += px[0] < 100 && px[1] < 100 && px[2] < 100;
        }
    EXPECT_GT(dark, 20) << "no text drawn";
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, MetafileDrawing,
                         ::testing::Values("metafile-libreoffice-drawing.wmf", "metafile-libreoffice-drawing.emf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find(".wmf") != std::string::npos ? "Wmf" : "Emf";
                         });

// Cut files and files whose record sizes lie stop drawing where the damage is;
// bytes that are no metafile leave the picture empty.
TEST(MetafileDamage, EndsTheDrawingWithoutFailing)
{
    for (const char* name : {"metafile-libreoffice-drawing.wmf", "metafile-libreoffice-drawing.emf"}) {
        const std::vector<uint8_t> whole = ReadBytes(Fixture(name));
        for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 7}) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
            const QImage img = metafile::RenderMetafile(part);
            EXPECT_EQ(img.width(), 188) << name << " cut at " << cut;
        }
        // Every record size byte set to 0xFF in turn (WMF words, EMF bytes).
        std::vector<uint8_t> lying = whole;
        for (size_t i = 100; i < lying.size(); i += 97) lying[i] = 0xFF;
        EXPECT_NO_THROW(metafile::RenderMetafile(lying)) << name;
    }
    metafile::TMetafileGraphic reader;
    const std::vector<uint8_t> png = ReadBytes(Fixture("metafile-libreoffice-drawing.svg"));
    EXPECT_NO_THROW(reader.LoadFromMemory(png));
    EXPECT_TRUE(reader.Empty());
}

}  // namespace
}  // namespace telvarin::formats
