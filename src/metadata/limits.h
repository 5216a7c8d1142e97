#pragma once
// Limits of the EXIF reader, in one place. A JPEG segment holds at most 65,533
// payload bytes, so real EXIF blocks stay far below every figure here; the
// limits only bound the work a crafted block can cause (directories pointing
// at each other, entries sharing one large value).

#include <cstddef>

namespace telvarin::metadata {

// Segments kept per JPEG (the table of the container).
inline constexpr int kMaxSegments = 20;

// Sub-directory nesting below IFD0 (IFD0 -> Exif -> Interoperability is 2).
inline constexpr int kMaxDirectoryDepth = 8;

// Entries parsed per EXIF record, over all its directories.
inline constexpr int kMaxEntriesPerRecord = 4096;

// Raw value bytes copied per EXIF record, over all its entries. Without
// sharing, a block's values add up to less than its own 64 KiB.
inline constexpr std::size_t kMaxValueBytesPerRecord = 1u << 20;

} // namespace telvarin::metadata
