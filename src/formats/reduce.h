#pragma once
// Reducing a picture as it is decoded, a band of rows at a time, so that a
// large picture shown small never exists at full size: rows of the source go
// in, rows of the picture reduced by a whole factor come out.
//
// Each output pixel is the average of a factor x factor block of source
// pixels (the blocks at the right and bottom edges average what they have).
// RGBA is averaged weighted by alpha, so that transparent pixels lend no
// colour to their neighbours. No Qt; one decode at a time.

#include <cstdint>
#include <vector>

#include "formats/bitmap.h"

namespace telvarin::formats {

// The reduced length of `length` pixels: rounded up.
inline uint32_t ReducedLength(uint32_t length, uint32_t factor) { return (length + factor - 1) / factor; }

class RowReducer {
public:
    // out: allocated by the caller, ReducedLength(sourceWidth) wide and
    // ReducedLength(source height) high, Rgb24 or Rgba32 (the format of the
    // rows given). factor: 1 or more; 1 copies the rows.
    RowReducer(Bitmap& out, uint32_t sourceWidth, uint32_t factor);

    // One source row: sourceWidth pixels in out's format, top to bottom.
    void AddRow(const uint8_t* row);
    // Writes the last block row when the source height is not a multiple of
    // the factor. Rows past out's height are ignored.
    void Finish();

    uint32_t rowsTaken() const { return taken_; }

private:
    void Emit();

    Bitmap& out_;
    uint32_t width_;
    uint32_t factor_;
    uint32_t channels_;
    uint32_t taken_ = 0;
    uint32_t inBlock_ = 0;   // source rows summed into the block row so far
    uint32_t outRow_ = 0;
    std::vector<uint64_t> sums_;  // per output pixel: channels (colour weighted by alpha for RGBA), then weight
};

} // namespace telvarin::formats
