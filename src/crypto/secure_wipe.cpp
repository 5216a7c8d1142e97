#include "crypto/secure_wipe.h"

#include <cstring>

namespace telvarin::crypto {

// The empty asm with a memory clobber tells the compiler the bytes may be read
// afterwards, so the stores before it are kept even when the object dies next.
void SecureWipe(void* p, std::size_t n) noexcept
{
    if (n == 0) return;
    std::memset(p, 0, n);
    asm volatile("" : : "r"(p) : "memory");
}

void SecureCopy(void* dst, const void* src, std::size_t n) noexcept
{
    if (n == 0) return;
    std::memcpy(dst, src, n);
    asm volatile("" : : "r"(dst) : "memory");
}

} // namespace telvarin::crypto
