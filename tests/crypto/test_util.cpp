#include "test_util.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace telvarin::crypto::test {

std::vector<uint8_t> FromHex(std::string_view hex)
{
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

std::vector<uint8_t> SwapHalves(std::vector<uint8_t> bytes)
{
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
    return bytes;
}

std::vector<uint8_t> Pattern(std::size_t n, uint64_t seed)
{
    std::vector<uint8_t> out(n);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

std::vector<uint8_t> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root)
{
    std::map<std::string, std::vector<uint8_t>> out;
    auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        const auto status = e.symlink_status();
        if (fs::is_symlink(status))
            out[rel] = text("-> " + fs::read_symlink(e.path()).string());
        else if (fs::is_directory(status))
            out[rel] = text("<folder>");
        else if (fs::is_regular_file(status))
            out[rel] = ReadAll(e.path());
        else
            out[rel] = text("<other>");
    }
    return out;
}

void GiveToNobody(const fs::path& root)
{
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (!nobody) return;
    if (lchown(root.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("lchown failed");
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) throw std::runtime_error("lchown failed");
}

int RunUnprivileged(const std::function<int()>& fn)
{
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    const pid_t pid = fork();
    if (pid == 0) {
        if (nobody && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(255);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempFolder::TempFolder()
{
    std::string tmpl = (fs::temp_directory_path() / "telvarin-crypto-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace telvarin::crypto::test
