#pragma once
// An index of a JPEG's coded data, made by one pass over it, so that a part of
// a huge picture is decoded without reading the rows above it.
//
// libjpeg cannot start a scan in the middle: Huffman-coded data has no row
// index, and each block's DC value is coded as the difference to the one
// before. One pass of our own through the codes (no transform, only the code
// lengths and the DC values) notes, at every kColumnsPerEntry-th MCU of every
// MCU row, where that MCU's bits begin and the DC values the decoder holds
// there. A part is then decoded from a small JPEG made for it (an excerpt):
// the file's own headers with the excerpt's size, the stretch of bits of each
// MCU row that covers the part, copied to their new bit positions, and a few
// MCUs of flat blocks beside the stretches whose DC differences bring the
// decoder to the DC values the index noted. libjpeg decodes the excerpt like
// any JPEG. The stretches reach one MCU further than the part on every side
// where the picture goes on, and the flat blocks sit only beside those margins,
// so that the smoothing of subsampled colour, which looks one sample across,
// sees the same neighbours as in a whole decode: the part's pixels are exactly
// the whole decode's.
//
// Indexed: one scan holding every component (baseline or extended sequential,
// Huffman, 8 bits per sample), without restart markers, as cameras and most
// tools write big pictures. Anything else gets no index (Build answers null)
// and its parts are decoded by skipping rows.
//
// Thread: an index is read-only once built; several decodes may cut excerpts
// from one at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "formats/graphic.h"

namespace telvarin::formats {

class JpegScanIndex : public SeekIndex {
public:
    // An entry every this many MCUs of a row (more for a picture whose
    // entries would take over kMaxIndexBytes): an excerpt starts at most this
    // many MCUs before its part. An entry takes 24 bytes.
    static constexpr uint32_t kColumnsPerEntry = 16;
    static constexpr uint64_t kMaxIndexBytes = uint64_t(32) << 20;

    // Reads the coded data of `jpeg` (a whole file, from its SOI marker) once.
    // Null when the picture is not of the kind indexed, its data is damaged or
    // ends early, or `cancelled` (polled every MCU row; may be empty) answered true.
    static std::shared_ptr<const JpegScanIndex> Build(std::span<const uint8_t> jpeg,
                                                      const std::function<bool()>& cancelled = {});

    // A small JPEG holding the part `part` (the picture's pixels at full size)
    // of `jpeg`, which must be the bytes the index was built from. Pixel
    // (x, y) of the picture is pixel (x - originX, y - originY) of the
    // excerpt, at full size; both origins are multiples of the MCU size, so
    // they divide by any DCT reduction. Nothing when the bytes are not the
    // indexed ones, the part lies outside the picture, the excerpt would
    // exceed a JPEG's 65535 pixels a side, or the file's Huffman tables lack
    // the codes the flat blocks need.
    struct Excerpt {
        std::vector<uint8_t> jpeg;
        int64_t originX = 0, originY = 0;
    };
    std::optional<Excerpt> Cut(std::span<const uint8_t> jpeg, const Rect& part) const;

    uint64_t Bytes() const override;

    // The picture's MCU grid and the index's spacing (for tests and diagnostics).
    uint32_t McuColumns() const { return mcuColumns_; }
    uint32_t McuRows() const { return mcuRows_; }
    uint32_t ColumnsPerEntry() const { return columnsPerEntry_; }

private:
    friend class JpegScanIndexBuilder;

    // What the index keeps of one Huffman table: enough to write the flat
    // blocks' codes (a code and its length for every symbol the table has).
    struct Encoder {
        uint16_t code[256] = {};
        uint8_t length[256] = {};  // 0: the table has no code for the symbol
    };
    // One component of the scan, in the scan's order.
    struct Component {
        uint32_t blocks = 1;  // its blocks in one MCU
        uint8_t dcTable = 0, acTable = 0;
    };
    // Where an MCU's bits begin and the DC value of each component before it.
    struct Entry {
        uint64_t bit = 0;  // byte offset in the file * 8 + bit within the byte (0: its highest)
        int32_t dc[4] = {};
    };
    using Deltas = std::vector<int32_t>;

    // The entry at MCU `column` (a multiple of columnsPerEntry_, or
    // mcuColumns_: the end of the row) of MCU row `row`.
    const Entry& At(uint32_t row, uint32_t column) const;
    // The DC differences, each with a code in the component's table, that
    // add up to `change`; nothing when the table cannot say it.
    std::optional<Deltas> Spell(int32_t change, const Component& c) const;

    uint32_t width_ = 0, height_ = 0;
    uint32_t mcuWidth_ = 8, mcuHeight_ = 8;  // pixels
    uint32_t mcuColumns_ = 0, mcuRows_ = 0;
    uint32_t columnsPerEntry_ = kColumnsPerEntry;
    uint32_t entriesPerRow_ = 0;
    size_t sofSizeOffset_ = 0;  // where the frame header's height and width (2 + 2 bytes) are
    size_t scanStart_ = 0;      // the first byte of coded data
    uint64_t headerHash_ = 0;   // of the bytes before scanStart_
    size_t fileSize_ = 0;
    std::vector<Component> components_;
    Encoder dc_[4], ac_[4];
    // mcuRows_ * entriesPerRow_ entries, row by row, and one for the end of the data.
    std::vector<Entry> entries_;
};

} // namespace telvarin::formats
