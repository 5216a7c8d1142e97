#include "crypto/secure_wipe.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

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

void ExcludeFromDumps(void* p, std::size_t n) noexcept
{
    static const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || n == 0) return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + n) / page * page;
    if (last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTDUMP);
}

} // namespace telvarin::crypto
