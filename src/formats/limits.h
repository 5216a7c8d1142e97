#pragma once
// Every size limit of the picture readers, in one place. A picture beyond them
// fails with EPictureTooLarge before anything large is allocated, so that no file
// can exhaust memory. Sizes are multiplied in 64 bits and checked before use.

#include <cstdint>
#include <string_view>

namespace telvarin::formats {

struct Limits {
    // Largest width or height, in pixels.
    uint32_t maxSide = 65535;
    // Largest width * height, in pixels (2 Gi: a 46340 x 46340 picture). Such
    // a picture is decoded reduced or a region at a time, never whole: the
    // buffer limits below still bound every decode.
    uint64_t maxPixels = uint64_t(1) << 31;
    // Largest single buffer a reader allocates, in bytes (the 32-bit bitmap of the
    // largest picture).
    uint64_t maxAllocation = uint64_t(1) << 30;
    // Largest sum of the buffers of one picture's decode, in bytes (the file's
    // own bytes not counted).
    uint64_t maxTotal = uint64_t(3) << 29;
    // Largest file read whole into memory, in bytes (a reader that reads its
    // file a piece at a time is not bound by it).
    uint64_t maxFileSize = uint64_t(1) << 30;
};

// The limits used when a caller sets none.
const Limits& DefaultLimits();

// a * b, or throws EPictureTooLarge (naming formatName) when the product does not
// fit in 64 bits.
uint64_t CheckedMul(uint64_t a, uint64_t b, std::string_view formatName);

// Counts the buffers of one decode against a Limits. Not thread-safe; one per decode.
class AllocationBudget {
public:
    AllocationBudget(const Limits& limits, std::string_view formatName);

    // Throws EPictureTooLarge when a side or the pixel count is over the limits.
    // A zero side passes: each reader decides what an empty picture means.
    void CheckDimensions(uint64_t width, uint64_t height) const;

    // Accounts bytes about to be allocated; throws EPictureTooLarge when one buffer
    // or the running total would exceed the limits. Returns bytes for convenience.
    uint64_t Reserve(uint64_t bytes);

    // count * elementSize, checked, then Reserve.
    uint64_t Reserve(uint64_t count, uint64_t elementSize);

    // Gives back bytes reserved earlier (a temporary buffer that was freed).
    void Release(uint64_t bytes);

    uint64_t used() const { return used_; }
    const Limits& limits() const { return limits_; }
    std::string_view formatName() const { return formatName_; }

private:
    [[noreturn]] void Fail() const;
    Limits limits_;
    std::string_view formatName_;
    uint64_t used_ = 0;
};

} // namespace telvarin::formats
