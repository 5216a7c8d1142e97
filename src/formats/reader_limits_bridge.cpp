#include "formats/reader_limits_bridge.h"

namespace telvarin::formats::support::limits {

namespace {
constexpr uint64_t kMaxSide = 65535;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr uint64_t kMaxAllocation = uint64_t(1) << 30;

bool mulOverflows(uint64_t a, uint64_t b, uint64_t& out)
{
    return __builtin_mul_overflow(a, b, &out);
}
}  // namespace

std::optional<std::string> checkPicture(uint64_t width, uint64_t height, uint64_t channels)
{
    uint64_t pixels = 0, bytes = 0;
    if (width > kMaxSide || height > kMaxSide || mulOverflows(width, height, pixels) ||
        pixels > kMaxPixels || mulOverflows(pixels, channels, bytes) || bytes > kMaxAllocation)
        return "Picture too large.";
    return std::nullopt;
}

std::optional<std::string> checkBuffer(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t ab = 0, abc = 0;
    if (mulOverflows(a, b, ab) || mulOverflows(ab, c, abc) || abc > kMaxAllocation)
        return "Picture too large.";
    return std::nullopt;
}

}  // namespace telvarin::formats::support::limits
