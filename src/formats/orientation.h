#pragma once
// The orientation step of the decode path: turns a decoded bitmap as an EXIF or
// TIFF Orientation tag says, so that it shows upright. Works on every pixel
// format (palette kept). Runs on the decoding thread, on the reduced pixels.

#include "formats/bitmap.h"
#include "formats/limits.h"
#include "formats/picture_metadata.h"

namespace telvarin::formats {

// The bitmap as `orientation` says it is to be shown. TopLeft returns it
// unchanged; mirrors and the half turn work in place; the four that swap sides
// need a second buffer, counted in `budget`.
Bitmap Orient(Bitmap&& bitmap, Orientation orientation, AllocationBudget& budget);

// Where the stored pixel (x, y) of a width x height picture lands once shown
// upright (the shown picture is height x width when SwapsSides).
struct PixelPosition {
    uint32_t x = 0, y = 0;
    friend bool operator==(const PixelPosition&, const PixelPosition&) = default;
};
PixelPosition OrientedPosition(uint32_t x, uint32_t y, uint32_t width, uint32_t height, Orientation orientation);

// The orientation that shows a picture as HEIF's transformation boxes say:
// irot turns it anticlockwise by 90 x angle degrees (0 to 3), then imir
// mirrors it (mirror: -1 none, 0 top and bottom exchanged, 1 left and right).
Orientation OrientationOfHeifTransform(int angle, int mirror);

} // namespace telvarin::formats
