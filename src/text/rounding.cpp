#include "text/rounding.h"

#include <cmath>
#include <limits>

namespace telvarin::text {

double roundHalfEven(double value)
{
    // std::nearbyint rounds in the current mode, which the program never changes
    // from round-to-nearest-even; spelling it out keeps the rule independent of it.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::int64_t roundHalfEvenToInt(double value)
{
    if (std::isnan(value)) return 0;
    const double r = roundHalfEven(value);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

} // namespace telvarin::text
