#pragma once
// The colour step of the decode path: turns decoded pixels from the colours
// their file describes into the display's. The decode path calls it once, on the
// (reduced) pixels, on the decoding thread, after orientation.
//
// Implementations are shared by every decoding thread: Convert must be
// thread-safe. NoColourManagement() is the null implementation, used when colour
// management is off or no display profile is known.

#include "formats/bitmap.h"
#include "formats/picture_metadata.h"

namespace telvarin::formats {

class ColourStage {
public:
    virtual ~ColourStage();
    // Converts `bitmap` in place from `from` to the display's colours. A picture
    // that counts as sRGB on an sRGB display must be left bit for bit as it is.
    // Returns true when pixels were changed. Throws EGraphicError kinds only for
    // a bitmap it cannot hold (never for a profile it cannot read: it then leaves
    // the pixels and returns false).
    virtual bool Convert(Bitmap& bitmap, const ColourDescription& from) const = 0;
};

// Converts nothing.
const ColourStage& NoColourManagement();

} // namespace telvarin::formats
