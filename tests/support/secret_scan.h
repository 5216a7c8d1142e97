#pragma once
// Looks for a secret in this process's writable memory (heap, stacks,
// anonymous mappings) without holding a copy of it: the test keeps the secret
// masked, builds the text it feeds the program from the mask one character
// at a time, and compares memory against the mask byte by byte. A leftover
// found is a copy the program failed to wipe.
//
// Memory is read through /proc/self/mem, so a region that goes away while it
// is read is skipped instead of crashing the test.

#include <fcntl.h>
#include <unistd.h>

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace telvarin::test {

class MaskedSecret {
public:
    static constexpr std::uint8_t kMask = 0x5A;

    // `masked`: the secret's ASCII characters, each XOR kMask.
    explicit MaskedSecret(std::vector<std::uint8_t> masked) : masked_(std::move(masked)) {}

    // The secret as typed text, in a heap buffer of its own.
    QString typed() const {
        QString s;
        s.reserve(static_cast<qsizetype>(masked_.size()));
        for (std::uint8_t m : masked_) s.append(QChar(static_cast<char16_t>(m ^ kMask)));
        return s;
    }

    // Places in writable memory holding the secret as single bytes (UTF-8,
    // Windows-1252) or as UTF-16 (QString).
    int leftovers() const { return count(1) + count(2); }

private:
    // width 1: the bytes; width 2: each byte followed by a zero.
    int count(int width) const {
        const std::size_t n = masked_.size() * static_cast<std::size_t>(width);
        int found = 0;
        FILE* maps = std::fopen("/proc/self/maps", "re");
        const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        if (!maps || mem < 0) {
            if (maps) std::fclose(maps);
            if (mem >= 0) ::close(mem);
            return -1;
        }
        std::vector<std::uint8_t> buf(1 << 20);
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            unsigned long long from = 0, to = 0;
            char perms[8] = {};
            if (std::sscanf(line, "%llx-%llx %7s", &from, &to, perms) != 3) continue;
            if (perms[0] != 'r' || perms[1] != 'w') continue;
            for (unsigned long long at = from; at < to;) {
                const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(buf.size(), to - at));
                const ssize_t got = ::pread(mem, buf.data(), want, static_cast<off_t>(at));
                if (got <= 0) break;
                found += matches(buf.data(), static_cast<std::size_t>(got), width);
                // Overlap the next piece by the needle's length less one.
                if (static_cast<std::size_t>(got) < n || at + static_cast<unsigned long long>(got) >= to) {
                    at += static_cast<unsigned long long>(got);
                } else {
                    at += static_cast<unsigned long long>(got) - (n - 1);
                }
            }
        }
        std::fclose(maps);
        ::close(mem);
        return found;
    }

    int matches(const std::uint8_t* p, std::size_t size, int width) const {
        const std::size_t n = masked_.size() * static_cast<std::size_t>(width);
        int found = 0;
        for (std::size_t i = 0; i + n <= size; ++i) {
            bool same = true;
            for (std::size_t k = 0; k < masked_.size() && same; ++k) {
                const std::size_t at = i + k * static_cast<std::size_t>(width);
                same = static_cast<std::uint8_t>(p[at] ^ kMask) == masked_[k] && (width == 1 || p[at + 1] == 0);
            }
            if (same) ++found;
        }
        return found;
    }

    std::vector<std::uint8_t> masked_;
};

} // namespace telvarin::test
