#pragma once
// Small helpers shared by the encryption tests: hex fixtures, patterned
// buffers, temporary folders and whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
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

// Every entry under root (relative path -> bytes, or "-> target" for a
// symbolic link, "<folder>" or "<other>"), to show that nothing changed.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::filesystem::path& root);

// When the tests run as root: gives root, and everything under it, to the
// user "nobody", under whom RunUnprivileged runs. Otherwise does nothing.
void GiveToNobody(const std::filesystem::path& root);

// Runs fn in a child process and returns what it returned (0-255; -1 when
// the child died). When the tests run as root, the child runs as the user
// "nobody", so that permission bits bind as they do for users. Assertions
// made in the child do not count: fn reports through its return value.
int RunUnprivileged(const std::function<int()>& fn);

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
