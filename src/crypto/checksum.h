#pragma once
// The container's checksum: CRC-32 as zlib's crc32 computes it (reflected
// polynomial 0xEDB88320, register and result complemented), started from 0.

#include <cstddef>
#include <cstdint>

namespace telvarin::crypto {

// Below this zlib's own table-driven loop is used.
inline constexpr std::size_t kCrcFoldMinBytes = 64;

// Continues crc over data[0..n), exactly as crc32(crc, data, n) would; with
// the processor's carry-less multiply where it has one (several times faster).
uint32_t Crc32(uint32_t crc, const uint8_t* data, std::size_t n);

} // namespace telvarin::crypto
