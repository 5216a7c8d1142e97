// Today's formats (WebP, AVIF, HEIC/HEIF, JPEG XL, camera RAW) as the viewer
// opens them: files written by each format's own tools in the test, decoded by
// our readers and compared with the source picture (lossless) or with the
// format's reference decoder (lossy, which uses the same library); their EXIF,
// orientation and reduced decodes; and the messages for hostile files.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/animation.h"
#include "formats/decode.h"
#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "formats/raw_reader.h"
#include "formats/avif_reader.h"
#include "formats/registry.h"
#include "test_support.h"
#include "today_test_support.h"

namespace telvarin::formats {
namespace {

using namespace testing;

// The largest difference of any sample between a decode and a reference;
// colour behind full transparency does not count.
int WorstDifference(const Bitmap& bmp, const RgbaImage& ref)
{
    if (bmp.width() != ref.width || bmp.height() != ref.height) return 1000;
    int worst = 0;
    for (uint32_t y = 0; y < ref.height; ++y)
        for (uint32_t x = 0; x < ref.width; ++x) {
            const auto px = bmp.PixelRgba(x, y);
            const uint8_t* r = ref.at(x, y);
            if (r[3] == 0 && px[3] == 0) continue;
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(px[k]) - int(r[k])));
        }
    return worst;
}

struct PeerCase {
    const char* name;
    const char* extension;
    // {src} the source PNG, {out} the file made, {ref} the reference decode (PNG).
    const char* encode;
    const char* reference; // empty: compare with the source picture itself
    bool alpha;
    int sourceBits; // 8 or 16
    int tolerance;
    PixelFormat format;
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Expand(std::string s, const std::string& src, const std::string& out, const std::string& ref)
{
    for (auto [key, value] : {std::pair<std::string, std::string>{"{src}", src}, {"{out}", out}, {"{ref}", ref}})
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), "'" + value + "'");
    return s;
}

class PeerWritten : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerWritten, DecodesAsTheFormatsOwnTools)
{
    const PeerCase& c = GetParam();
    TempFolder dir;
    const RgbaImage source = TestPicture(61, 37, c.alpha); // odd sizes: no block lines up
    const std::string src = dir / "source.png", out = dir / (std::string("picture.") + c.extension),
                      ref = dir / "reference.png";
    WritePng(src, source, c.sourceBits, c.alpha);
    ASSERT_TRUE(RunTool(Expand(c.encode, src, out, ref)));
    const RgbaImage expected = *c.reference ? (RunTool(Expand(c.reference, src, out, ref)), ReadPng(ref)) : source;

    std::vector<ProgressEvent> events;
    LoadOptions options;
    options.progress = [&](const ProgressEvent& e) { events.push_back(e); };
    auto reader = LoadPicture(out, options);
    EXPECT_EQ(reader->bitmap().format(), c.format);
    EXPECT_LE(WorstDifference(reader->bitmap(), expected), c.tolerance);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().text, "Preparing...");
    ExpectTransfersThenEnd(events);

    // The header alone gives the size, as describing a file needs.
    auto header = FileFormatList().CreateReader(c.extension);
    const auto bytes = ReadBytes(out);
    Stream stream(bytes);
    ASSERT_TRUE(header->ReadProperties(stream, 0));
    EXPECT_EQ(header->ImageProperties().width, source.width);
    EXPECT_EQ(header->ImageProperties().height, source.height);
}

INSTANTIATE_TEST_SUITE_P(
    Today, PeerWritten,
    ::testing::Values(
        PeerCase{"webp_lossless_alpha", "webp", "cwebp -quiet -lossless -exact {src} -o {out}", "", true, 8, 0,
                 PixelFormat::Rgba32},
        PeerCase{"webp_lossy", "webp", "cwebp -quiet -q 80 {src} -o {out}", "dwebp -quiet {out} -o {ref}", false, 8, 0,
                 PixelFormat::Rgb24},
        PeerCase{"webp_lossy_alpha", "webp", "cwebp -quiet -q 80 -exact {src} -o {out}", "dwebp -quiet {out} -o {ref}",
                 true, 8, 0, PixelFormat::Rgba32},
        PeerCase{"avif_lossy", "avif", "avifenc -s 10 {src} {out}", "avifdec {out} {ref}", false, 8, 1,
                 PixelFormat::Rgb24},
        PeerCase{"avif_lossless_alpha", "avif", "avifenc -s 10 -l {src} {out}", "", true, 8, 0, PixelFormat::Rgba32},
        PeerCase{"avif_10bit", "avif", "avifenc -s 10 -d 10 {src} {out}", "avifdec -d 8 {out} {ref}", false, 16, 1,
                 PixelFormat::Rgb24},
        PeerCase{"heic", "heic", "heif-enc -q 90 {src} -o {out}", "heif-convert {out} {ref}", false, 8, 1,
                 PixelFormat::Rgb24},
        PeerCase{"heic_alpha", "heic", "heif-enc -q 90 {src} -o {out}", "heif-convert {out} {ref}", true, 8, 1,
                 PixelFormat::Rgba32},
        PeerCase{"heic_10bit", "heic", "heif-enc -q 90 -b 10 {src} -o {out}", "heif-convert {out} {ref}", false, 16, 2,
                 PixelFormat::Rgb24},
        PeerCase{"heif_av1", "heif", "heif-enc -A -q 90 {src} -o {out}", "heif-convert {out} {ref}", false, 8, 1,
                 PixelFormat::Rgb24},
        PeerCase{"jxl_lossless_alpha", "jxl", "cjxl -d 0 {src} {out}", "", true, 8, 0, PixelFormat::Rgba32},
        PeerCase{"jxl_lossy", "jxl", "cjxl -d 1 {src} {out}", "djxl {out} {ref}", false, 8, 1, PixelFormat::Rgb24}),
    [](const auto& info) { return std::string(info.param.name); });

// HEIF's rotation and mirror boxes as orientations (AVIF: the decode path turns
// by them; HEIC: libheif does): every combination gives its own orientation.
TEST(TodayFormats, HeifTransformBoxesNameEveryOrientation)
{
    EXPECT_EQ(OrientationOfHeifTransform(0, -1), Orientation::TopLeft);
    EXPECT_EQ(OrientationOfHeifTransform(1, -1), Orientation::LeftBottom);
    EXPECT_EQ(OrientationOfHeifTransform(2, -1), Orientation::BottomRight);
    EXPECT_EQ(OrientationOfHeifTransform(3, -1), Orientation::RightTop);
    std::vector<Orientation> seen;
    for (int angle = 0; angle < 4; ++angle)
        for (int mirror = -1; mirror <= 1; ++mirror) {
            const Orientation o = OrientationOfHeifTransform(angle, mirror);
            if (std::find(seen.begin(), seen.end(), o) == seen.end()) seen.push_back(o);
        }
    EXPECT_EQ(seen.size(), 8u);
}

struct TurnCase {
    const char* name;
    int angle, mirror; // avifenc --irot / --imir (-1: none)
};

class AvifTransform : public ::testing::TestWithParam<TurnCase> {};

// The picture shown upright is the stored one turned as the boxes say: the
// stored pixel (x, y) lands where OrientedPosition puts it.
TEST_P(AvifTransform, ShowsThePictureTurnedByItsBoxes)
{
    const TurnCase& c = GetParam();
    TempFolder dir;
    const RgbaImage source = TestPicture(23, 11, false);
    WritePng(dir / "s.png", source, 8, false);
    std::string command = "avifenc -s 10 -l";
    if (c.angle >= 0) command += " --irot " + std::to_string(c.angle);
    if (c.mirror >= 0) command += " --imir " + std::to_string(c.mirror);
    ASSERT_TRUE(RunTool(command + " '" + (dir / "s.png") + "' '" + (dir / "t.avif") + "'"));

    DecodeSource from;
    from.path = dir / "t.avif";
    const DecodedPicture shown = DecodePicture(from);
    const Orientation o = OrientationOfHeifTransform(std::max(c.angle, 0), c.mirror);
    EXPECT_EQ(shown.applied, o);
    EXPECT_EQ(shown.shown, SwapsSides(o) ? (PictureSize{11, 23}) : (PictureSize{23, 11}));
    for (uint32_t y = 0; y < source.height; ++y)
        for (uint32_t x = 0; x < source.width; ++x) {
            const PixelPosition p = OrientedPosition(x, y, source.width, source.height, o);
            const auto px = shown.bitmap.PixelRgba(p.x, p.y);
            for (int k = 0; k < 3; ++k) ASSERT_EQ(px[k], source.at(x, y)[k]) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Today, AvifTransform,
                         ::testing::Values(TurnCase{"quarter_anticlockwise", 1, -1}, TurnCase{"half", 2, -1},
                                           TurnCase{"mirror_left_right", -1, 1},
                                           TurnCase{"quarter_then_mirror_top_bottom", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExifCase {
    const char* name;
    const char* extension;
    // {jpg} a JPEG with the EXIF block as APP1, {exif} the bare block, {png}
    // the picture as PNG, {out} the file made.
    const char* make;
    bool turnedByDecodePath; // the Orientation tag is applied by the decode path
};

void PrintTo(const ExifCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExifOfContainer : public ::testing::TestWithParam<ExifCase> {};

// The EXIF block comes out whole in TIFF structure, from each container's own
// place for it, and its Orientation tag is honoured where the format says so.
TEST_P(ExifOfContainer, ComesOutWholeAndTurnsThePicture)
{
    const ExifCase& c = GetParam();
    TempFolder dir;
    const RgbaImage source = TestPicture(32, 16, false);
    const std::vector<uint8_t> exif = ExifBlock(6);
    WriteFile(dir / "e.jpg", EncodeJpeg(source, exif));
    WriteFile(dir / "e.exif", exif);
    WritePng(dir / "e.png", source, 8, false);
    std::string command = c.make;
    for (auto [key, name] : {std::pair<std::string, std::string>{"{jpg}", "e.jpg"}, {"{exif}", "e.exif"},
                             {"{png}", "e.png"}, {"{out}", std::string("e.") + c.extension}})
        for (size_t at; (at = command.find(key)) != std::string::npos;)
            command.replace(at, key.size(), "'" + (dir / name) + "'");
    ASSERT_TRUE(RunTool(command));

    DecodeSource from;
    from.path = dir / (std::string("e.") + c.extension);
    const DecodedPicture shown = DecodePicture(from);
    ASSERT_GE(shown.metadata.exif.size(), exif.size());
    EXPECT_TRUE(std::equal(exif.begin(), exif.end(), shown.metadata.exif.begin()));
    if (c.turnedByDecodePath) {
        EXPECT_EQ(shown.metadata.orientation, Orientation::RightTop);
        EXPECT_EQ(shown.applied, Orientation::RightTop);
    }
    // HEIF is turned by its transformation boxes alone: a tag beside them is a record.
    EXPECT_EQ(shown.shown, c.turnedByDecodePath ? (PictureSize{16, 32}) : (PictureSize{32, 16}));

    // The header alone holds it too, for describing and listing.
    auto reader = FileFormatList().CreateReader(c.extension);
    const auto bytes = ReadBytes(from.path);
    Stream stream(bytes);
    ASSERT_TRUE(reader->ReadProperties(stream, 0));
    EXPECT_EQ(reader->Metadata().exif.size(), shown.metadata.exif.size());
}

INSTANTIATE_TEST_SUITE_P(
    Today, ExifOfContainer,
    ::testing::Values(
        ExifCase{"webp_exif_chunk", "webp", "cwebp -quiet {png} -o {out}.plain && webpmux -set exif {exif} {out}.plain -o {out}",
                 true},
        ExifCase{"jxl_exif_box", "jxl", "cjxl {jpg} {out}", true},
        ExifCase{"heic_exif_item", "heic", "heif-enc -q 90 {jpg} -o {out}", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A fitted view of a WebP decodes at a reduced size through libwebp's scaling:
// the sizes are the full ones divided and rounded up, and the pixels are those
// of the full decode, averaged.
TEST(TodayFormats, WebpFittedViewDecodesReduced)
{
    TempFolder dir;
    const RgbaImage source = TestPicture(203, 101, false);
    WritePng(dir / "w.png", source, 8, false);
    ASSERT_TRUE(RunTool("cwebp -quiet -lossless '" + (dir / "w.png") + "' -o '" + (dir / "w.webp") + "'"));
    DecodeSource from;
    from.path = dir / "w.webp";
    DecodeRequest request;
    request.target = [](PictureSize) { return PictureSize{50, 25}; };
    const DecodedPicture reduced = DecodePicture(from, request);
    EXPECT_EQ(reduced.scale, 4);
    EXPECT_EQ(reduced.shown, (PictureSize{203, 101}));
    EXPECT_EQ(reduced.bitmap.width(), 51u);
    EXPECT_EQ(reduced.bitmap.height(), 26u);
    // The red ramp runs left to right: the reduced picture's ramps with it.
    EXPECT_LT(reduced.bitmap.PixelRgba(1, 10)[0], 20);
    EXPECT_GT(reduced.bitmap.PixelRgba(49, 10)[0], 235);
}

struct HostileCase {
    const char* name;
    const char* file;      // named by its extension; written from `bytes`
    std::vector<uint8_t> bytes;
    const char* message;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<uint8_t> Ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

// A WebP lossless header that declares a 16384 x 16384 picture and holds
// nothing else.
std::vector<uint8_t> HugeLosslessWebp()
{
    std::vector<uint8_t> b = Ascii("RIFF");
    const uint32_t w = 16383, h = 16383; // stored minus one, 14 bits each
    const uint32_t bits = w | (h << 14);
    const std::vector<uint8_t> vp8l = {0x2F, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                                       uint8_t(bits >> 24), 0, 0, 0, 0, 0};
    const uint32_t riff = 4 + 8 + uint32_t(vp8l.size());
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(riff >> (8 * k)));
    for (char c : std::string("WEBPVP8L")) b.push_back(uint8_t(c));
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(vp8l.size() >> (8 * k)));
    b.insert(b.end(), vp8l.begin(), vp8l.end());
    return b;
}

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, FailsWithItsMessage)
{
    const HostileCase& c = GetParam();
    TempFolder dir;
    WriteFile(dir / c.file, c.bytes);
    LoadOptions options;
    options.limits.maxPixels = uint64_t(1) << 24; // a budget a test can afford
    try {
        auto reader = LoadPicture(dir / c.file, options);
        FAIL() << "decoded " << reader->Width() << "x" << reader->Height();
    } catch (const EGraphicError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Today, Hostile,
    ::testing::Values(
        HostileCase{"png_data_named_webp", "p.webp", Ascii("\x89PNG\r\n\x1a\n........"),
                    "Cannot load image. Invalid or unexpected WebP image format."},
        HostileCase{"webp_cut_after_its_header", "c.webp", Ascii(std::string_view("RIFF\x40\0\0\0WEBPVP8 ", 16)),
                    "Stream read error in WebP file."},
        HostileCase{"webp_declaring_16384_square", "h.webp", HugeLosslessWebp(),
                    "Cannot load image. The WebP picture is larger than the viewer accepts."},
        HostileCase{"text_named_avif", "t.avif", Ascii("not a picture at all"),
                    "Cannot load image. Invalid or unexpected AVIF image format."},
        HostileCase{"text_named_heic", "t.heic", Ascii("not a picture at all"),
                    "Cannot load image. Invalid or unexpected HEIC/HEIF image format."},
        HostileCase{"text_named_jxl", "t.jxl", Ascii("not a picture at all"),
                    "Cannot load image. Invalid or unexpected JPEG XL image format."},
        HostileCase{"jxl_signature_alone", "s.jxl", {0xFF, 0x0A}, "Stream read error in JPEG XL file."},
        HostileCase{"text_named_nef", "t.nef", Ascii("not a picture at all"),
                    "Cannot load image. Invalid or unexpected RAW image format."}),
    [](const auto& info) { return std::string(info.param.name); });

// Files of the peer tools, cut short or with their coded data overwritten:
// each ends in one of its reader's messages, never in a crash or a picture of
// garbage sizes.
TEST(TodayFormats, DamagedPeerFilesFailWithTheirReadersMessages)
{
    TempFolder dir;
    WritePng(dir / "s.png", TestPicture(64, 48, false), 8, false);
    const std::vector<std::pair<std::string, std::string>> made = {
        {"webp", "cwebp -quiet {src} -o {out}"},
        {"avif", "avifenc -s 10 {src} {out}"},
        {"heic", "heif-enc -q 50 {src} -o {out}"},
        {"jxl", "cjxl -d 1 {src} {out}"}};
    for (const auto& [extension, command] : made) {
        const std::string out = dir / ("m." + extension);
        ASSERT_TRUE(RunTool(Expand(command, dir / "s.png", out, "")));
        const auto whole = ReadBytes(out);
        const std::string name = FileFormatList().CreateReader(extension)->ShortName().data();
        for (size_t keep : {whole.size() / 2, whole.size() - 7}) {
            WriteFile(dir / ("cut." + extension), std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)));
            try {
                LoadPicture(dir / ("cut." + extension));
                ADD_FAILURE() << extension << " cut to " << keep << " bytes decoded";
            } catch (const EGraphicError& e) {
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
        }
    }
}

// Camera RAW: the embedded preview is shown (exactly the JPEG it holds), with
// the camera's EXIF and orientation; without a usable preview the sensor data
// is developed at its own size.
TEST(TodayFormats, RawShowsItsPreviewWithItsExif)
{
    TempFolder dir;
    const RgbaImage preview = TestPicture(48, 32, false);
    DngLayout layout;
    layout.rawWidth = 96;
    layout.rawHeight = 64;
    layout.orientation = 6;
    layout.previewJpeg = EncodeJpeg(preview);
    layout.previewWidth = 48;
    layout.previewHeight = 32;
    WriteFile(dir / "camera.dng", WriteDng(layout));

    DecodeSource from;
    from.path = dir / "camera.dng";
    DecodeRequest stored;
    stored.applyOrientation = false;
    const DecodedPicture shown = DecodePicture(from, stored);
    TJPEGGraphic jpeg;
    jpeg.LoadFromMemory(layout.previewJpeg);
    ASSERT_EQ(shown.bitmap.width(), 48u);
    ASSERT_EQ(shown.bitmap.height(), 32u);
    EXPECT_EQ(shown.bitmap.pixels(), jpeg.bitmap().pixels());
    EXPECT_EQ(shown.metadata.orientation, Orientation::RightTop);
    EXPECT_FALSE(shown.metadata.orientationApplied);
    EXPECT_EQ(ExifOrientation(shown.metadata.exif), Orientation::RightTop);

    // Upright: turned a quarter clockwise.
    const DecodedPicture upright = DecodePicture(from);
    EXPECT_EQ(upright.shown, (PictureSize{32, 48}));

    // A fitted view decodes the preview through DCT scaling.
    DecodeRequest fitted;
    fitted.target = [](PictureSize) { return PictureSize{8, 12}; };
    const DecodedPicture small = DecodePicture(from, fitted);
    EXPECT_EQ(small.scale, 4);
    EXPECT_EQ(small.bitmap.width() * small.bitmap.height(), 12u * 8u);
}

TEST(TodayFormats, RawWithoutUsablePreviewIsDeveloped)
{
    TempFolder dir;
    DngLayout layout;
    layout.rawWidth = 96;
    layout.rawHeight = 64;
    layout.previewJpeg = EncodeJpeg(TestPicture(16, 10, false)); // a sixth of the picture: no use
    layout.previewWidth = 16;
    layout.previewHeight = 10;
    // A grey card under a neutral light: equal levels after white balance.
    layout.levels[0] = layout.levels[1] = layout.levels[2] = 2000;
    WriteFile(dir / "camera.dng", WriteDng(layout));

    DecodeSource from;
    from.path = dir / "camera.dng";
    const DecodedPicture shown = DecodePicture(from);
    ASSERT_EQ(shown.bitmap.width(), 96u);
    ASSERT_EQ(shown.bitmap.height(), 64u);
    const auto centre = shown.bitmap.PixelRgba(48, 32);
    EXPECT_NEAR(centre[0], centre[1], 8) << "neutral";
    EXPECT_NEAR(centre[2], centre[1], 8) << "neutral";
    EXPECT_GT(centre[1], 60) << "not black";
    EXPECT_TRUE(shown.metadata.orientationApplied);
    EXPECT_TRUE(IsUsablePreview(24, 16, 96, 64));
    EXPECT_FALSE(IsUsablePreview(23, 16, 96, 64));
}

} // namespace
} // namespace telvarin::formats

namespace telvarin::formats {
namespace {

using namespace testing;

// A solid picture of one colour.
RgbaImage Solid(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b)
{
    RgbaImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r, img.rgba[i + 1] = g, img.rgba[i + 2] = b, img.rgba[i + 3] = 255;
    }
    return img;
}

struct Colour {
    uint8_t r, g, b;
};

// Frames in order, each shown for its own delay; the plays the file asks for,
// then the end.
struct AnimationCase {
    const char* name;
    const char* extension;
    const char* make; // {f0} {f1} {f2} the frames (PNG), {out}
    std::vector<uint32_t> delays;
    uint32_t plays;
};

void PrintTo(const AnimationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Animation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(Animation, PlaysEachFrameForItsDelayAndStopsAfterItsPlays)
{
    const AnimationCase& c = GetParam();
    TempFolder dir;
    const Colour colours[3] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}};
    std::string command = c.make;
    for (int i = 0; i < 3; ++i) {
        const std::string frame = dir / ("f" + std::to_string(i) + ".png");
        WritePng(frame, Solid(40, 30, colours[i].r, colours[i].g, colours[i].b), 8, false);
        const std::string key = "{f" + std::to_string(i) + "}";
        for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), "'" + frame + "'");
    }
    const std::string out = dir / (std::string("a.") + c.extension);
    for (size_t at; (at = command.find("{out}")) != std::string::npos;) command.replace(at, 5, "'" + out + "'");
    ASSERT_TRUE(RunTool(command));

    DecodeSource from;
    from.path = out;
    const auto animation = OpenAnimation(from);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->FrameCount(), 3u);
    EXPECT_EQ(animation->PlayCount(), c.plays);
    EXPECT_EQ(animation->Canvas(), (PictureSize{40, 30}));
    AnimationFrame frame;
    for (uint32_t play = 0; play < c.plays; ++play)
        for (uint32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(animation->Next(frame)) << "play " << play << " frame " << i;
            EXPECT_EQ(frame.index, i);
            EXPECT_EQ(frame.delayMs, c.delays[i]);
            const auto px = frame.picture.PixelRgba(20, 15);
            EXPECT_NEAR(px[0], colours[i].r, 3);
            EXPECT_NEAR(px[1], colours[i].g, 3);
            EXPECT_NEAR(px[2], colours[i].b, 3);
        }
    EXPECT_FALSE(animation->Next(frame)) << "played as often as the file says";

    // The still picture is the first frame, and its header knows the frames.
    auto reader = FileFormatList().CreateReader(c.extension);
    const auto bytes = ReadBytes(out);
    Stream stream(bytes);
    ASSERT_TRUE(reader->ReadProperties(stream, 0));
    EXPECT_EQ(reader->Metadata().frameCount, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Today, Animation,
    ::testing::Values(
        // GIF delays are hundredths; 0 is shown for 100 ms. ImageMagick's -loop 2
        // writes one repetition into the looping extension: two plays.
        AnimationCase{"gif", "gif", "convert -delay 20 {f0} -delay 5 {f1} -delay 0 {f2} -loop 2 {out}", {200, 50, 100}, 2},
        AnimationCase{"webp", "webp", "img2webp -loop 3 -lossless -d 120 {f0} -d 40 {f1} -d 70 {f2} -o {out}",
                      {120, 40, 70}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A GIF frame smaller than the screen, placed at an offset, with a
// transparent colour: it is drawn over what the frames before it left.
TEST(TodayFormats, GifFramesComposeOnTheLogicalScreen)
{
    TempFolder dir;
    WritePng(dir / "base.png", Solid(40, 30, 250, 10, 10), 8, false);
    RgbaImage patch = Solid(10, 8, 10, 10, 250);
    patch.rgba[3] = 0; // its first pixel transparent
    WritePng(dir / "patch.png", patch, 8, true);
    ASSERT_TRUE(RunTool("convert -dispose none -delay 10 '" + (dir / "base.png") + "' -page +12+9 '" +
                        (dir / "patch.png") + "' -loop 0 '" + (dir / "c.gif") + "'"));
    DecodeSource from;
    from.path = dir / "c.gif";
    const auto animation = OpenAnimation(from);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->PlayCount(), 0u) << "for ever";
    AnimationFrame first, second;
    ASSERT_TRUE(animation->Next(first));
    ASSERT_TRUE(animation->Next(second));
    EXPECT_EQ(second.picture.PixelRgba(15, 12)[2], 250) << "the patch";
    EXPECT_EQ(second.picture.PixelRgba(5, 5)[0], 250) << "the base around it";
    EXPECT_EQ(second.picture.PixelRgba(12, 9)[0], 250) << "the base through its transparent pixel";
    // For ever: the first frame comes back.
    ASSERT_TRUE(animation->Next(first));
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.picture.PixelRgba(15, 12)[0], 250);
}

TEST(TodayFormats, StillPicturesHaveNoAnimation)
{
    TempFolder dir;
    WritePng(dir / "s.png", Solid(8, 8, 1, 2, 3), 8, false);
    ASSERT_TRUE(RunTool("convert '" + (dir / "s.png") + "' '" + (dir / "s.gif") + "' && cwebp -quiet '" +
                        (dir / "s.png") + "' -o '" + (dir / "s.webp") + "'"));
    for (const char* name : {"s.gif", "s.webp", "s.png"}) {
        DecodeSource from;
        from.path = dir / name;
        EXPECT_FALSE(OpenAnimation(from)) << name;
    }
}

} // namespace
} // namespace telvarin::formats
