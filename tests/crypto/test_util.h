#pragma once
// Small helpers shared by the encryption tests: hex fixtures, patterned
// buffers, temporary folders and whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvarin::crypto::test {

std::vector<uint8_t> FromHex(std::string_view hex);

// The published vectors write each block as two big-endian halves; this
// cipher stores little-endian halves. Reverses the bytes inside every 4-byte
// half.
std::vector<uint8_t> SwapHalves(std::vector<uint8_t> bytes);

// n bytes of a reproducible non-trivial pattern chosen by seed.
std::vector<uint8_t> Pattern(std::size_t n, uint64_t seed);

std::vector<uint8_t> ReadAll(const std::filesystem::path& p);
void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

// A fresh folder under the system's temporary folder, removed with its
// content (read-only marks included) when the object dies.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    // Names in the folder, sorted, hidden ones included.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

} // namespace telvarin::crypto::test
