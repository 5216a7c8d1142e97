#pragma once
// Rounding as the metadata code does it everywhere: to the nearest integer,
// ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).

#include <cstdint>

namespace telvarin::text {

double roundHalfEven(double value);

// roundHalfEven, then clamped to the int64 range (NaN gives 0).
std::int64_t roundHalfEvenToInt(double value);

} // namespace telvarin::text
