#pragma once
// Pictures and files for the editing tests: patterned pixels, a scratch
// folder, peer tools run when installed.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editing/transform.h"

namespace telvarin::editing::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string MetadataFixture(const std::string& name)
{
    return std::string(TELVARIN_TEST_DATA) + "/metadata/" + name;
}

// Smooth colours with a distinct colour in each quadrant, so that where a
// quadrant went survives JPEG's losses.
inline RgbImage Quadrants(std::uint32_t w, std::uint32_t h)
{
    RgbImage img(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + 3 * x;
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = right ? 220 : 30;
            p[1] = bottom ? 220 : 30;
            p[2] = static_cast<std::uint8_t>(100 + (x + y) % 16);
        }
    return img;
}

// A folder removed with everything in it.
class Scratch {
public:
    Scratch()
    {
        char tmpl[] = "/tmp/telvarin-editing-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    ~Scratch()
    {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
            ::chmod(e.path().c_str(), 0700);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string dir_;
};

// Runs a shell command; its status, or nullopt when `tool` is not installed.
inline std::optional<int> RunTool(const char* tool, const std::string& command)
{
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
    return std::system(command.c_str());
}

} // namespace telvarin::editing::testing
