#pragma once
// Overwriting secrets (passwords, key-dependent tables) in a way the optimiser
// cannot drop because the memory is about to be freed.

#include <cstddef>

namespace telvarin::crypto {

// Sets n bytes at p to zero; never elided.
void SecureWipe(void* p, std::size_t n) noexcept;

// Copies n bytes from src over dst; never elided even when dst is dead afterwards.
void SecureCopy(void* dst, const void* src, std::size_t n) noexcept;

// Leaves the whole memory pages inside [p, p + n) out of core dumps
// (MADV_DONTDUMP), for large buffers of plain bytes; the partial pages at
// either end are left as they are. A second guard behind a process that is
// already non-dumpable; failures are ignored.
void ExcludeFromDumps(void* p, std::size_t n) noexcept;

} // namespace telvarin::crypto
