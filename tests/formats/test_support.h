#pragma once
// Fixture access for the picture reader tests.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/bitmap.h"
#include "formats/decode.h"
#include "formats/errors.h"
#include "formats/graphic.h"
#include "formats/registry.h"

namespace telvarin::formats::testing {

inline std::string Fixture(const std::string& name)
{
    return std::string(TELVARIN_TEST_DATA) + "/formats/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A binary PPM (P6) or PGM (P5) with maxval 255, as R, G, B rows.
struct RgbImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline RgbImage ReadPnm(const std::string& path)
{
    const auto b = ReadBytes(path);
    size_t pos = 0;
    auto token = [&]() {
        while (pos < b.size()) {
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n') ++pos;
            } else if (isspace(b[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < b.size() && !isspace(b[pos])) t.push_back(char(b[pos++]));
        return t;
    };
    const std::string magic = token();
    RgbImage img;
    img.width = uint32_t(std::stoul(token()));
    img.height = uint32_t(std::stoul(token()));
    token(); // maxval 255
    ++pos;
    const size_t n = size_t(img.width) * img.height;
    if (magic == "P6") {
        img.rgb.assign(b.begin() + long(pos), b.begin() + long(pos + n * 3));
    } else if (magic == "P5") {
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) img.rgb.push_back(b[pos + i]);
    } else {
        throw std::runtime_error("not a binary PNM: " + path);
    }
    return img;
}

// A fixture whose decode through the registry raises message.
struct LoadFailure {
    const char* name;
    const char* file;
    const char* message;
};

inline void PrintTo(const LoadFailure& c, std::ostream* os)
{
    *os << c.name;
}

inline void ExpectLoadFailure(const LoadFailure& c)
{
    try {
        auto reader = LoadPicture(Fixture(c.file));
        FAIL() << c.file << " decoded; picture " << reader->Width() << "x" << reader->Height();
    } catch (const EGraphicError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// The progress after the first report: "Transfering..." steps whose percentage
// never falls, then the end at 100.
inline void ExpectTransfersThenEnd(const std::vector<ProgressEvent>& events)
{
    ASSERT_FALSE(events.empty());
    int last = 0;
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].stage, ProgressStage::Running);
        EXPECT_EQ(events[i].text, "Transfering...");
        EXPECT_GE(events[i].percent, last);
        last = events[i].percent;
    }
    EXPECT_EQ(events.back().stage, ProgressStage::Ending);
    EXPECT_EQ(events.back().percent, 100);
}

// The pixels of `b` inside (x, y, w, h) as R, G, B, A bytes, row after row.
inline std::vector<uint8_t> PixelsOf(const Bitmap& b, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out;
    for (uint32_t j = y; j < y + h; ++j)
        for (uint32_t i = x; i < x + w; ++i) {
            const auto p = b.PixelRgba(i, j);
            out.insert(out.end(), p.begin(), p.end());
        }
    return out;
}

// A part decoded alone holds as many pixels as its region says at the
// reduction, and they are exactly those of the same place in the whole
// picture decoded at that reduction.
inline void ExpectPartOfTheWhole(const DecodedPicture& piece, const DecodedPicture& full, uint32_t reduction)
{
    const PictureRect r = piece.region;
    ASSERT_EQ(piece.bitmap.width(), (r.width + reduction - 1) / reduction);
    ASSERT_EQ(piece.bitmap.height(), (r.height + reduction - 1) / reduction);
    EXPECT_EQ(PixelsOf(piece.bitmap, 0, 0, piece.bitmap.width(), piece.bitmap.height()),
              PixelsOf(full.bitmap, r.x / reduction, r.y / reduction, piece.bitmap.width(), piece.bitmap.height()));
}

} // namespace telvarin::formats::testing
