#include "formats/limits.h"

#include "formats/errors.h"

namespace telvarin::formats {

const Limits& DefaultLimits()
{
    static const Limits limits;
    return limits;
}

uint64_t CheckedMul(uint64_t a, uint64_t b, std::string_view formatName)
{
    uint64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, formatName));
    return r;
}

AllocationBudget::AllocationBudget(const Limits& limits, std::string_view formatName)
    : limits_(limits), formatName_(formatName)
{
}

void AllocationBudget::Fail() const
{
    throw EPictureTooLarge(FormatMessage(msg::kTooLarge, formatName_));
}

void AllocationBudget::CheckDimensions(uint64_t width, uint64_t height) const
{
    if (width > limits_.maxSide || height > limits_.maxSide) Fail();
    if (CheckedMul(width, height, formatName_) > limits_.maxPixels) Fail();
}

uint64_t AllocationBudget::Reserve(uint64_t bytes)
{
    if (bytes > limits_.maxAllocation) Fail();
    if (bytes > limits_.maxTotal - used_) Fail();
    used_ += bytes;
    return bytes;
}

uint64_t AllocationBudget::Reserve(uint64_t count, uint64_t elementSize)
{
    return Reserve(CheckedMul(count, elementSize, formatName_));
}

void AllocationBudget::Release(uint64_t bytes)
{
    used_ = bytes > used_ ? 0 : used_ - bytes;
}

} // namespace telvarin::formats
