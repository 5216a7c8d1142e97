#include "crypto/blowfish.h"

#include <algorithm>
#include <cstring>

#include "crypto/password.h"
#include "crypto/secure_wipe.h"

namespace telvarin::crypto {
namespace {

using detail::kInitialP;
using detail::kInitialS;

inline uint32_t LoadLe32(const uint8_t* p) noexcept
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLe32(uint8_t* p, uint32_t v) noexcept
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The bytes are taken with uint8_t casts rather than "& 0xFF": GCC then
// extracts each one with a shift and a movzx from a low byte register, which
// any register can do. With "& 0xFF" it mostly picks the high-byte form
// (movzx from %ah..%dh) for the second byte, usable only with the four legacy
// registers and followed by a redundant zero-extending mov, so with eight
// lanes in flight more of them spill to the stack (the block passes were
// about 5% slower).
inline uint32_t F(const KeySchedule& ks, uint32_t x) noexcept
{
    const uint32_t high = x >> 16;
    return ((ks.s[0][high >> 8] + ks.s[1][uint8_t(high)]) ^ ks.s[2][uint8_t(x >> 8)]) + ks.s[3][uint8_t(x)];
}

// The rounds are written without the swaps: two rounds per step with the
// halves' roles exchanged, and the final halves read crosswise.
inline void EncryptHalves(const KeySchedule& ks, uint32_t& left, uint32_t& right) noexcept
{
    const int r = ks.rounds;
    uint32_t l = left ^ ks.p[0];
    uint32_t rr = right;
    for (int i = 1; i < r; i += 2) {
        rr ^= F(ks, l) ^ ks.p[i];
        l ^= F(ks, rr) ^ ks.p[i + 1];
    }
    left = rr ^ ks.p[r + 1];
    right = l;
}

inline void DecryptHalves(const KeySchedule& ks, uint32_t& left, uint32_t& right) noexcept
{
    const int r = ks.rounds;
    uint32_t l = left ^ ks.p[r + 1];
    uint32_t rr = right;
    for (int i = r; i > 1; i -= 2) {
        rr ^= F(ks, l) ^ ks.p[i];
        l ^= F(ks, rr) ^ ks.p[i - 1];
    }
    left = rr ^ ks.p[0];
    right = l;
}

// Blocks handled together by the buffer passes, each as its two 32-bit
// halves: five blocks take ten registers and leave room for the round's
// temporaries, so nothing is spilled to the stack (eight blocks spilled
// about two values per block and round). See docs/benchmarks.md for the
// other counts and layouts measured.
constexpr int kLanes = 5;

// kLanes blocks at once with the 16 rounds of this system fixed at compile
// time, so that every P-array word is a known offset; each round is the one
// of EncryptHalves or DecryptHalves.
template <bool Encrypt>
inline void CipherLanes16(const KeySchedule& ks, uint8_t* data) noexcept
{
    const uint32_t* p = ks.p.data();
    uint32_t l[kLanes];
    uint32_t r[kLanes];
    const uint32_t first = Encrypt ? p[0] : p[17];
    // The loads and stores are unrolled too: left as loops, they keep the
    // lanes in memory and the rounds read and write them there.
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) {
        l[k] = LoadLe32(data + 8 * k) ^ first;
        r[k] = LoadLe32(data + 8 * k + 4);
    }
    // Fully unrolled: every P-array word becomes a fixed offset and no loop
    // counter competes with the lanes for registers (-O2 alone keeps the loop).
#pragma GCC unroll 8
    for (int i = 1; i < 16; i += 2) {
        const uint32_t pa = Encrypt ? p[i] : p[17 - i];
        const uint32_t pb = Encrypt ? p[i + 1] : p[16 - i];
#pragma GCC unroll 8
        for (int k = 0; k < kLanes; ++k) r[k] ^= F(ks, l[k]) ^ pa;
#pragma GCC unroll 8
        for (int k = 0; k < kLanes; ++k) l[k] ^= F(ks, r[k]) ^ pb;
    }
    const uint32_t last = Encrypt ? p[17] : p[0];
    // The halves leave crosswise, as in EncryptHalves.
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) {
        StoreLe32(data + 8 * k, r[k] ^ last);
        StoreLe32(data + 8 * k + 4, l[k]);
    }
}

template <bool Encrypt>
void CipherBlocks(const KeySchedule& ks, uint8_t* data, std::size_t length) noexcept
{
    std::size_t blocks = length / kBlockBytes;
    if (ks.rounds == 16) {
        for (; blocks >= kLanes; blocks -= kLanes, data += kLanes * kBlockBytes)
            CipherLanes16<Encrypt>(ks, data);
    }
    for (; blocks > 0; --blocks, data += kBlockBytes) {
        uint32_t l = LoadLe32(data);
        uint32_t r = LoadLe32(data + 4);
        if (Encrypt)
            EncryptHalves(ks, l, r);
        else
            DecryptHalves(ks, l, r);
        StoreLe32(data, l);
        StoreLe32(data + 4, r);
    }
}

// Two equal entries inside one S-box make a weak key. Sorting a copy finds
// the same pairs as comparing every pair, in a fraction of the time.
bool HasDuplicateEntries(const std::array<uint32_t, 256>& box)
{
    std::array<uint32_t, 256> sorted = box;
    std::sort(sorted.begin(), sorted.end());
    const bool duplicate = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    SecureWipe(sorted.data(), sizeof sorted);
    return duplicate;
}

} // namespace

KeySchedule::KeySchedule()
    : p(kInitialP), s(kInitialS)
{
}

KeySchedule::~KeySchedule() { Reset(); }

void KeySchedule::Reset() noexcept
{
    SecureCopy(p.data(), kInitialP.data(), sizeof p);
    SecureCopy(s.data(), kInitialS.data(), sizeof s);
    rounds = kDefaultRounds;
}

bool SetupKey(KeySchedule& ks, const uint8_t* key, std::size_t keyLength, int rounds)
{
    ks.Reset();
    if (keyLength == 0 || keyLength > kMaxKeyBytes) return false;
    ks.rounds = (rounds >= 2 && rounds <= 32) ? rounds + rounds % 2 : kDefaultRounds;

    const int pWords = ks.rounds + 2;
    for (int i = 0; i < 4 * pWords; ++i) {
        const int shift = 24 - 8 * (i % 4);
        ks.p[i / 4] ^= uint32_t(key[i % keyLength]) << shift;
    }

    uint32_t l = 0;
    uint32_t r = 0;
    for (int j = 0; j < pWords / 2; ++j) {
        EncryptHalves(ks, l, r);
        ks.p[2 * j] = l;
        ks.p[2 * j + 1] = r;
    }
    for (auto& box : ks.s) {
        for (int j = 0; j < 128; ++j) {
            EncryptHalves(ks, l, r);
            box[2 * j] = l;
            box[2 * j + 1] = r;
        }
    }
    l = r = 0;

    for (const auto& box : ks.s) {
        if (HasDuplicateEntries(box)) {
            ks.Reset();
            return false;
        }
    }
    return true;
}

void EncryptBlock(const KeySchedule& ks, uint32_t& l, uint32_t& r) noexcept { EncryptHalves(ks, l, r); }

void DecryptBlock(const KeySchedule& ks, uint32_t& l, uint32_t& r) noexcept { DecryptHalves(ks, l, r); }

void EncryptBlocks(const KeySchedule& ks, uint8_t* data, std::size_t length) noexcept
{
    CipherBlocks<true>(ks, data, length);
}

void DecryptBlocks(const KeySchedule& ks, uint8_t* data, std::size_t length) noexcept
{
    CipherBlocks<false>(ks, data, length);
}

void AppendPadding(std::vector<uint8_t>& buffer)
{
    const std::size_t padBytes = PaddingLength(buffer.size()) - 1;
    buffer.insert(buffer.end(), padBytes, uint8_t{0x01});
    buffer.push_back(static_cast<uint8_t>(padBytes));
}

bool EncryptWithPassword(std::vector<uint8_t>& buffer, const Password& password)
{
    if (buffer.empty()) return true;
    KeySchedule ks;
    if (!SetupKey(ks, password.data(), password.size())) return false;
    // Grow once, in place if the capacity allows; a reallocation would leave
    // a plain copy in freed memory, so the caller may reserve beforehand.
    AppendPadding(buffer);
    EncryptBlocks(ks, buffer.data(), buffer.size());
    return true;
}

bool DecryptWithPassword(std::vector<uint8_t>& buffer, const Password& password)
{
    if (buffer.empty()) return true;
    KeySchedule ks;
    if (!SetupKey(ks, password.data(), password.size())) return true;
    DecryptBlocks(ks, buffer.data(), buffer.size());
    const std::size_t count = buffer.back();
    if (count + 1 > buffer.size()) {
        SecureWipe(buffer.data(), buffer.size());
        buffer.clear();
        return false;
    }
    buffer.resize(buffer.size() - count - 1);
    return true;
}

} // namespace telvarin::crypto
