#include "formats/picture_metadata.h"

namespace telvarin::formats {

Orientation OrientationFromTag(uint32_t value)
{
    return value >= 1 && value <= 8 ? Orientation(value) : Orientation::TopLeft;
}

bool SwapsSides(Orientation orientation)
{
    return uint8_t(orientation) >= 5;
}

} // namespace telvarin::formats
