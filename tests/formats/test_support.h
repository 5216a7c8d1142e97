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

} // namespace telvarin::formats::testing
