#include "crypto/checksum.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace telvarin::crypto {
namespace {

uint32_t ZlibCrc(uint32_t crc, const uint8_t* data, std::size_t n)
{
    // zlib takes at most a uInt per call.
    while (n > 0) {
        const std::size_t part = std::min<std::size_t>(n, std::size_t{1} << 30);
        crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(part)));
        data += part;
        n -= part;
    }
    return crc;
}

#if defined(__x86_64__)

#define TELVARIN_CLMUL __attribute__((target("pclmul,sse4.1")))

TELVARIN_CLMUL inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// x times the two halves of k, added to next: x moved 2*64 bits further on
// (k holds x^(d+32) and x^(d-32) for a distance d) and folded in.
TELVARIN_CLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Carry-less multiplication folds 64 bytes at a time into four 128-bit
// remainders, then into one, then reduces it to the 32-bit remainder
// (Barrett). The constants are powers of x modulo the checksum's polynomial,
// bit-reflected as the checksum is: x^(4*128+32), x^(4*128-32) for folding
// 512 bits, x^(128+32), x^(128-32) for 128 bits, x^64, and for the reduction
// the polynomial itself and floor(x^64 / P). n is a multiple of 16, at least
// 64; state is the checksum register (the complement of a zlib checksum).
TELVARIN_CLMUL uint32_t FoldBlocks(uint32_t state, const uint8_t* p, std::size_t n)
{
    const __m128i fold512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i fold128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i fold64 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = Fold(x0, fold512, Load(p));
        x1 = Fold(x1, fold512, Load(p + 16));
        x2 = Fold(x2, fold512, Load(p + 32));
        x3 = Fold(x3, fold512, Load(p + 48));
    }
    x0 = Fold(x0, fold128, x1);
    x0 = Fold(x0, fold128, x2);
    x0 = Fold(x0, fold128, x3);
    for (; n >= 16; p += 16, n -= 16) x0 = Fold(x0, fold128, Load(p));

    // 128 bits to 64, appending 32 zero bits; then 64 to 32 bits.
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 8), _mm_clmulepi64_si128(fold128, x0, 0x01));
    x0 = _mm_xor_si128(_mm_srli_si128(x0, 4), _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), fold64, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(t, x0), 1));
}

bool HaveCarrylessMultiply()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

} // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, std::size_t n)
{
#if defined(__x86_64__)
    if (n >= kCrcFoldMinBytes && HaveCarrylessMultiply()) {
        const std::size_t folded = n / 16 * 16;
        crc = ~FoldBlocks(~crc, data, folded);
        data += folded;
        n -= folded;
    }
#endif
    return ZlibCrc(crc, data, n);
}

} // namespace telvarin::crypto
