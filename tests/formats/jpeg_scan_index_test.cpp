// A part of a JPEG decoded from an excerpt cut with the scan index holds
// exactly the pixels of the same part of the whole decode, for each kind of
// picture the index takes (colour sampled 4:2:0, 4:2:2 and 4:4:4, grey, tables
// made for the picture, which lack many DC codes); and the pictures it cannot
// start inside get no index. The pictures are written here with libjpeg,
// large enough that the excerpts start inside rows (more than one index entry
// a row), with sharp and flat areas so that the DC values jump between
// entries.
#include <cstdio>

#include <jpeglib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/decode.h"
#include "formats/jpeg_scan_index.h"
#include "formats/reduce.h"
#include "test_support.h"

namespace telvarin::formats {
namespace {

constexpr uint32_t kWidth = 611, kHeight = 203;  // edges that are not whole MCUs

// Bands of flat black and white (the DC values jump by the largest
// differences), and a textured rest with detail in every block.
void Pixel(uint32_t x, uint32_t y, uint8_t* out)
{
    if ((x / 37 + y / 29) % 5 == 0) {
        const uint8_t v = ((x / 37) % 2) ? 255 : 0;
        out[0] = out[1] = out[2] = v;
        return;
    }
    out[0] = uint8_t((x * 7 + y * 3) & 0xFF);
    out[1] = uint8_t(((x / 5) * 40 + (y / 3) * 11) & 0xFF);
    out[2] = uint8_t(((x ^ y) * 5 + (x * y) / 97) & 0xFF);
}

struct Writing {
    int components = 3;          // 1: grey
    int h = 2, v = 2;            // the luma sampling factors
    bool optimize = false;       // Huffman tables made for the picture
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
};

std::vector<uint8_t> MakeJpeg(const Writing& w)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = w.components;
    c.in_color_space = w.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (w.components == 3) {
        c.comp_info[0].h_samp_factor = w.h;
        c.comp_info[0].v_samp_factor = w.v;
    }
    c.optimize_coding = w.optimize ? TRUE : FALSE;
    c.arith_code = w.arithmetic ? TRUE : FALSE;
    c.restart_in_rows = w.restartRows;
    if (w.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> rgb(kWidth * 3), row(kWidth * 3);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            Pixel(x, y, &rgb[x * 3]);
            if (w.components == 1) row[x] = rgb[x * 3 + 1];
        }
        JSAMPROW r = w.components == 1 ? row.data() : rgb.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

DecodeSource InMemory(const std::vector<uint8_t>& bytes)
{
    DecodeSource s;
    s.path = "picture.jpg";
    s.bytes = std::make_shared<const std::vector<uint8_t>>(bytes);
    return s;
}

struct PictureCase {
    const char* name;
    Writing writing;
};

const PictureCase kIndexed[] = {
    {"colour_420", {}},
    {"colour_422", {3, 2, 1}},
    {"colour_444", {3, 1, 1}},
    {"grey", {1, 1, 1}},
    {"tables_made_for_the_picture", {3, 2, 2, true}},
};

struct PartCase {
    const char* name;
    PictureRect part;
    int reduction;
};

// Parts inside rows (the flat blocks go before each stretch), at the left edge
// (after it), across the whole width (a flat row above), at the edges.
const PartCase kParts[] = {
    {"inside_the_rows", {300, 90, 100, 40}, 1},
    {"unaligned_inside", {333, 47, 61, 45}, 1},
    {"at_the_left_edge_below_the_top", {0, 120, 70, 30}, 1},
    {"at_the_top_left_corner", {0, 0, 40, 20}, 1},
    {"across_the_whole_width", {0, 64, 611, 16}, 1},
    {"at_the_right_and_bottom_edges", {560, 150, 51, 53}, 1},
    {"a_single_pixel", {401, 101, 1, 1}, 1},
    {"half_size", {296, 88, 120, 64}, 2},
    {"quarter_size_at_the_left_edge", {0, 96, 128, 64}, 4},
    {"eighth_size_at_the_edges", {512, 128, 99, 75}, 8},
};

TEST(JpegScanIndex, PartsCutWithTheIndexEqualTheWhole)
{
    for (const PictureCase& picture : kIndexed) {
        const std::vector<uint8_t> bytes = MakeJpeg(picture.writing);
        const DecodeSource source = InMemory(bytes);
        const auto index = std::dynamic_pointer_cast<const JpegScanIndex>(BuildSeekIndex(source));
        ASSERT_TRUE(index) << picture.name;
        ASSERT_GT(index->McuColumns(), 2 * index->ColumnsPerEntry()) << "excerpts must start inside rows";
        for (const PartCase& c : kParts) {
            SCOPED_TRACE(std::string(picture.name) + ", " + c.name);
            const Rect stored{int32_t(c.part.x), int32_t(c.part.y), int32_t(c.part.x + c.part.width),
                              int32_t(c.part.y + c.part.height)};
            const auto excerpt = index->Cut(bytes, stored);
            ASSERT_TRUE(excerpt);
            DecodeRequest whole;
            whole.reduction = c.reduction;
            const DecodedPicture full = DecodePicture(source, whole);
            // The excerpt is a JPEG of its own that holds the part where the
            // origin says, at every reduction.
            const uint32_t d = uint32_t(c.reduction);
            const DecodedPicture alone = DecodePicture(InMemory(excerpt->jpeg), whole);
            const uint32_t x0 = c.part.x / d, y0 = c.part.y / d;
            const uint32_t w = ReducedLength(c.part.x + c.part.width, d) - x0;
            const uint32_t h = ReducedLength(c.part.y + c.part.height, d) - y0;
            EXPECT_EQ(testing::PixelsOf(alone.bitmap, uint32_t(x0 - excerpt->originX / d), uint32_t(y0 - excerpt->originY / d), w, h),
                      testing::PixelsOf(full.bitmap, x0, y0, w, h));
            DecodeRequest request;
            request.reduction = c.reduction;
            request.region = c.part;
            request.seekIndex = index;
            testing::ExpectPartOfTheWhole(DecodePicture(source, request), full, d);
        }
    }
}

TEST(JpegScanIndex, NoIndexForPicturesItCannotStartInside)
{
    const struct {
        const char* name;
        Writing writing;
    } cases[] = {
        {"progressive", {3, 2, 2, false, true}},
        {"arithmetic_coding", {3, 2, 2, false, false, true}},
        {"restart_markers", {3, 2, 2, false, false, false, 1}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = MakeJpeg(c.writing);
        EXPECT_FALSE(JpegScanIndex::Build(bytes)) << c.name;
    }
    std::vector<uint8_t> cut = MakeJpeg({});
    cut.resize(cut.size() * 2 / 3);
    EXPECT_FALSE(JpegScanIndex::Build(cut)) << "data that ends early";
    const std::vector<uint8_t> bytes = MakeJpeg({});
    EXPECT_FALSE(JpegScanIndex::Build(bytes, [] { return true; })) << "cancelled";
}

// An index of other bytes is never used to cut an excerpt: the part is then
// decoded the slow way, and still right.
TEST(JpegScanIndex, AnIndexOfOtherBytesIsNotUsed)
{
    const std::vector<uint8_t> grey = MakeJpeg({1, 1, 1});
    const std::vector<uint8_t> colour = MakeJpeg({});
    const auto index = JpegScanIndex::Build(grey);
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->Cut(colour, {300, 90, 400, 130}));

    const DecodeSource source = InMemory(colour);
    DecodeRequest request;
    request.region = {300, 90, 100, 40};
    request.seekIndex = index;
    testing::ExpectPartOfTheWhole(DecodePicture(source, request), DecodePicture(source), 1);
}

} // namespace
} // namespace telvarin::formats
