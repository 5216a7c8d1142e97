#pragma once
// Overwriting secrets (passwords, key-dependent tables) in a way the optimiser
// cannot drop because the memory is about to be freed.

#include <cstddef>

namespace telvarin::crypto {

// Sets n bytes at p to zero; never elided.
void SecureWipe(void* p, std::size_t n) noexcept;

// Copies n bytes from src over dst; never elided even when dst is dead afterwards.
void SecureCopy(void* dst, const void* src, std::size_t n) noexcept;

} // namespace telvarin::crypto
