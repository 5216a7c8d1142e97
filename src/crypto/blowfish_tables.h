#pragma once
// The constant initial tables of the cipher, shared read-only by every key
// schedule (safe to read from any thread).

#include <array>
#include <cstdint>

namespace telvarin::crypto::detail {

// Room for the largest round count (32) plus two.
inline constexpr int kMaxPWords = 34;

extern const std::array<uint32_t, kMaxPWords> kInitialP;
extern const std::array<std::array<uint32_t, 256>, 4> kInitialS;

} // namespace telvarin::crypto::detail
