#include "formats/jpeg_scan_index.h"

#include <algorithm>
#include <cstdlib>

namespace telvarin::formats {

namespace {

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

uint64_t HashOf(std::span<const uint8_t> bytes)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// One Huffman table for decoding: the symbols of codes up to kLookBits long
// straight from a table, longer ones by their length's range.
struct HuffmanDecoder {
    static constexpr int kLookBits = 9;
    uint16_t look[1 << kLookBits] = {};  // length << 8 | symbol; length 0: longer
    int32_t maxCode[18] = {};            // the largest code of each length, -1: none
    int32_t valueOffset[18] = {};
    uint8_t symbols[256] = {};
    bool present = false;
};

// The bits of the coded data, with the stuffed zero bytes dropped; a marker
// ends them (zeros after it, counted, as libjpeg does on running out).
class BitReader {
public:
    BitReader(std::span<const uint8_t> data, size_t start) : d_(data), pos_(start) {}

    void Refill()
    {
        while (bits_ <= 56) {
            uint64_t b = 0;
            size_t at = SIZE_MAX;
            if (!marker_ && pos_ < d_.size()) {
                b = d_[pos_];
                if (b == 0xFF) {
                    if (pos_ + 1 < d_.size() && d_[pos_ + 1] == 0x00) {
                        at = pos_;
                        pos_ += 2;
                    } else {
                        marker_ = true;
                        b = 0;
                    }
                } else {
                    at = pos_++;
                }
            }
            if (at == SIZE_MAX) padding_ += 8;
            where_[loaded_++ & 7] = at;
            acc_ |= b << (56 - bits_);
            bits_ += 8;
        }
    }
    uint32_t Peek(int n) const { return uint32_t(acc_ >> (64 - n)); }
    void Skip(int n)
    {
        acc_ <<= n;
        bits_ -= n;
    }
    uint32_t Take(int n)
    {
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    int Bits() const { return bits_; }

    // The symbol of the next code, -1 for a code no table entry has.
    int Decode(const HuffmanDecoder& h)
    {
        const uint16_t e = h.look[Peek(HuffmanDecoder::kLookBits)];
        if (e >> 8) {
            Skip(e >> 8);
            return e & 0xFF;
        }
        for (int l = HuffmanDecoder::kLookBits + 1; l <= 16; ++l) {
            const int32_t code = int32_t(Peek(l));
            if (code <= h.maxCode[l]) {
                Skip(l);
                return h.symbols[(code + h.valueOffset[l]) & 0xFF];
            }
        }
        return -1;
    }

    // Whether bits past the end of the data (the zeros after a marker or the
    // end of the bytes) were taken as data.
    bool Overran() const { return padding_ > uint64_t(bits_); }

    // Where the next bit is: byte offset * 8 + bit within the byte. Past the
    // end of the data it is the end (the marker, or the end of the bytes).
    uint64_t Position() const
    {
        const int pending = (bits_ + 7) / 8;  // loaded bytes not wholly taken
        const size_t at = pending == 0 ? SIZE_MAX : where_[(loaded_ - uint64_t(pending)) & 7];
        if (at == SIZE_MAX) return uint64_t(pos_) * 8;
        return uint64_t(at) * 8 + uint64_t(pending * 8 - bits_);
    }

    // After the last MCU: the marker that ends the data, 0 when the bytes end first.
    int EndMarker()
    {
        while (!marker_ && pos_ < d_.size()) {
            bits_ = 0;
            Refill();
        }
        size_t q = pos_ + 1;
        while (q < d_.size() && d_[q] == 0xFF) ++q;  // fill bytes
        return marker_ && q < d_.size() ? d_[q] : 0;
    }

private:
    std::span<const uint8_t> d_;
    size_t pos_;
    uint64_t acc_ = 0;  // unread bits, highest first
    int bits_ = 0;
    uint64_t padding_ = 0;
    bool marker_ = false;
    size_t where_[8] = {};  // the file offsets of the last bytes loaded
    uint64_t loaded_ = 0;
};

// The stuffed bytes of coded data, written a few bits at a time.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t bits, int count)
    {
        acc_ = (acc_ << count) | bits;
        n_ += count;
        while (n_ >= 8) {
            const uint8_t b = uint8_t(acc_ >> (n_ - 8));
            out_.push_back(b);
            if (b == 0xFF) out_.push_back(0);
            n_ -= 8;
        }
    }
    // Pads the last byte with ones, as encoders do, and ends the picture.
    void Finish()
    {
        if (n_ > 0) Put((1u << (8 - n_)) - 1, 8 - n_);
        out_.push_back(0xFF);
        out_.push_back(0xD9);
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int n_ = 0;
};

int Category(int32_t v)
{
    uint32_t a = uint32_t(std::abs(v));
    int c = 0;
    while (a) {
        ++c;
        a >>= 1;
    }
    return c;
}

} // namespace

// Reads the headers and walks the coded data; a friend of the index it fills.
class JpegScanIndexBuilder {
public:
    static std::shared_ptr<const JpegScanIndex> Build(std::span<const uint8_t> d,
                                                      const std::function<bool()>& cancelled)
    {
        auto index = std::shared_ptr<JpegScanIndex>(new JpegScanIndex());
        JpegScanIndexBuilder b(*index);
        if (!b.ReadHeaders(d) || !b.Walk(d, cancelled)) return nullptr;
        return index;
    }

private:
    explicit JpegScanIndexBuilder(JpegScanIndex& index) : x_(index) {}

    bool ReadHeaders(std::span<const uint8_t> d)
    {
        if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
        struct FrameComponent {
            uint8_t id, h, v;
        };
        std::vector<FrameComponent> frame;
        size_t pos = 2;
        for (;;) {
            if (pos >= d.size() || d[pos] != 0xFF) return false;
            while (pos < d.size() && d[pos] == 0xFF) ++pos;
            if (pos >= d.size()) return false;
            const uint8_t m = d[pos++];
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
            if (m == 0xD9 || pos + 2 > d.size()) return false;
            const size_t length = Be16(&d[pos]);
            if (length < 2 || pos + length > d.size()) return false;
            const uint8_t* seg = &d[pos + 2];
            const size_t n = length - 2;
            if (m == 0xC0 || m == 0xC1) {  // baseline or extended sequential, Huffman
                if (n < 6 || seg[0] != 8) return false;
                x_.height_ = Be16(seg + 1);
                x_.width_ = Be16(seg + 3);
                const size_t count = seg[5];
                if (x_.height_ == 0 || x_.width_ == 0 || count < 1 || count > 4 || n < 6 + 3 * count) return false;
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t hv = seg[6 + 3 * i + 1];
                    const uint8_t h = hv >> 4, v = hv & 15;
                    if (h < 1 || h > 4 || v < 1 || v > 4) return false;
                    frame.push_back({seg[6 + 3 * i], h, v});
                }
                x_.sofSizeOffset_ = pos + 2 + 1;
            } else if (m >= 0xC2 && m <= 0xCF && m != 0xC4) {
                return false;  // progressive, lossless, arithmetic: not indexed
            } else if (m == 0xC4) {
                if (!ReadTables(seg, n)) return false;
            } else if (m == 0xDD) {
                if (n < 2 || Be16(seg) != 0) return false;  // restart markers: not indexed
            } else if (m == 0xDA) {
                if (frame.empty() || n < 1) return false;
                const size_t count = seg[0];
                if (count != frame.size() || n < 1 + 2 * count + 3) return false;
                const uint8_t* tail = seg + 1 + 2 * count;
                if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return false;
                uint8_t hMax = 1, vMax = 1;
                for (const FrameComponent& f : frame) {
                    hMax = std::max(hMax, f.h);
                    vMax = std::max(vMax, f.v);
                }
                uint32_t blocks = 0;
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t id = seg[1 + 2 * i], tables = seg[2 + 2 * i];
                    const auto f = std::find_if(frame.begin(), frame.end(), [&](const FrameComponent& c) { return c.id == id; });
                    const uint8_t dc = tables >> 4, ac = tables & 15;
                    if (f == frame.end() || dc > 3 || ac > 3 || !dcDecode_[dc].present || !acDecode_[ac].present)
                        return false;
                    JpegScanIndex::Component c;
                    c.blocks = count == 1 ? 1 : uint32_t(f->h) * f->v;
                    c.dcTable = dc;
                    c.acTable = ac;
                    blocks += c.blocks;
                    x_.components_.push_back(c);
                }
                if (blocks > 10) return false;
                x_.mcuWidth_ = count == 1 ? 8 : 8u * hMax;
                x_.mcuHeight_ = count == 1 ? 8 : 8u * vMax;
                x_.scanStart_ = pos + length;
                x_.fileSize_ = d.size();
                x_.headerHash_ = HashOf(d.first(x_.scanStart_));
                return true;
            }
            pos += length;
        }
    }

    bool ReadTables(const uint8_t* seg, size_t n)
    {
        size_t at = 0;
        while (at < n) {
            if (at + 17 > n) return false;
            const uint8_t kind = seg[at] >> 4, id = seg[at] & 15;
            if (kind > 1 || id > 3) return false;
            const uint8_t* counts = seg + at + 1;
            size_t total = 0;
            for (int l = 0; l < 16; ++l) total += counts[l];
            if (total > 256 || at + 17 + total > n) return false;
            const uint8_t* symbols = seg + at + 17;
            HuffmanDecoder& h = kind == 0 ? dcDecode_[id] : acDecode_[id];
            JpegScanIndex::Encoder& e = kind == 0 ? x_.dc_[id] : x_.ac_[id];
            h = HuffmanDecoder{};
            e = JpegScanIndex::Encoder{};
            std::copy(symbols, symbols + total, h.symbols);
            uint32_t code = 0;
            size_t k = 0;
            for (int l = 1; l <= 16; ++l) {
                h.maxCode[l] = -1;
                const uint32_t first = code;
                for (int i = 0; i < counts[l - 1]; ++i, ++k, ++code) {
                    if (code >= (1u << l)) return false;  // more codes than the length has room for
                    e.code[symbols[k]] = uint16_t(code);
                    e.length[symbols[k]] = uint8_t(l);
                    if (l <= HuffmanDecoder::kLookBits) {
                        const int spare = HuffmanDecoder::kLookBits - l;
                        for (uint32_t s = 0; s < (1u << spare); ++s)
                            h.look[(code << spare) | s] = uint16_t(l << 8 | symbols[k]);
                    }
                }
                if (code > first) {
                    h.maxCode[l] = int32_t(code - 1);
                    h.valueOffset[l] = int32_t(k) - int32_t(code);
                }
                code <<= 1;
            }
            h.maxCode[17] = INT32_MAX;
            h.present = true;
            at += 17 + total;
        }
        return true;
    }

    bool Walk(std::span<const uint8_t> d, const std::function<bool()>& cancelled)
    {
        x_.mcuColumns_ = (x_.width_ + x_.mcuWidth_ - 1) / x_.mcuWidth_;
        x_.mcuRows_ = (x_.height_ + x_.mcuHeight_ - 1) / x_.mcuHeight_;
        for (;;) {
            x_.entriesPerRow_ = (x_.mcuColumns_ + x_.columnsPerEntry_ - 1) / x_.columnsPerEntry_;
            const uint64_t bytes = (uint64_t(x_.entriesPerRow_) * x_.mcuRows_ + 1) * sizeof(JpegScanIndex::Entry);
            if (bytes <= JpegScanIndex::kMaxIndexBytes) break;
            x_.columnsPerEntry_ *= 2;
        }
        x_.entries_.reserve(size_t(x_.entriesPerRow_) * x_.mcuRows_ + 1);
        BitReader r(d, x_.scanStart_);
        int32_t dc[4] = {};
        const size_t count = x_.components_.size();
        for (uint32_t row = 0; row < x_.mcuRows_; ++row) {
            if (cancelled && cancelled()) return false;
            for (uint32_t column = 0; column < x_.mcuColumns_; ++column) {
                if (column % x_.columnsPerEntry_ == 0) {
                    r.Refill();
                    JpegScanIndex::Entry e;
                    e.bit = r.Position();
                    std::copy(dc, dc + 4, e.dc);
                    x_.entries_.push_back(e);
                }
                for (size_t c = 0; c < count; ++c) {
                    const JpegScanIndex::Component& comp = x_.components_[c];
                    const HuffmanDecoder& dcTable = dcDecode_[comp.dcTable];
                    const HuffmanDecoder& acTable = acDecode_[comp.acTable];
                    for (uint32_t b = 0; b < comp.blocks; ++b) {
                        if (r.Bits() < 32) r.Refill();
                        const int s = r.Decode(dcTable);
                        if (s < 0 || s > 15) return false;
                        if (s) {
                            const int32_t v = int32_t(r.Take(s));
                            dc[c] += v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
                        }
                        for (int k = 1; k < 64;) {
                            if (r.Bits() < 32) r.Refill();
                            const int rs = r.Decode(acTable);
                            if (rs < 0) return false;
                            const int run = rs >> 4, size = rs & 15;
                            if (size) {
                                k += run + 1;
                                r.Skip(size);
                            } else if (run == 15) {
                                k += 16;
                            } else {
                                break;
                            }
                        }
                    }
                }
            }
            if (r.Overran()) return false;  // the data ended early
        }
        r.Refill();
        JpegScanIndex::Entry end;
        end.bit = r.Position();
        std::copy(dc, dc + 4, end.dc);
        x_.entries_.push_back(end);
        // One scan only: what follows must be the end of the picture.
        const int marker = r.EndMarker();
        return marker == 0 || marker == 0xD9;
    }

    JpegScanIndex& x_;
    HuffmanDecoder dcDecode_[4], acDecode_[4];
};

std::shared_ptr<const JpegScanIndex> JpegScanIndex::Build(std::span<const uint8_t> jpeg,
                                                          const std::function<bool()>& cancelled)
{
    return JpegScanIndexBuilder::Build(jpeg, cancelled);
}

uint64_t JpegScanIndex::Bytes() const
{
    return sizeof(*this) + entries_.capacity() * sizeof(Entry) + components_.capacity() * sizeof(Component);
}

const JpegScanIndex::Entry& JpegScanIndex::At(uint32_t row, uint32_t column) const
{
    if (column >= mcuColumns_) return entries_[size_t(row + 1) * entriesPerRow_];
    return entries_[size_t(row) * entriesPerRow_ + column / columnsPerEntry_];
}

std::optional<JpegScanIndex::Deltas> JpegScanIndex::Spell(int32_t change, const Component& c) const
{
    // The DC categories the component's table has a code for (1 to 11).
    const Encoder& e = dc_[c.dcTable];
    Deltas out;
    while (change != 0) {
        const int32_t sign = change < 0 ? -1 : 1;
        const int32_t left = change * sign;
        int best = 0, least = 0;
        for (int cat = 11; cat >= 1; --cat) {
            if (!e.length[cat]) continue;
            least = cat;
            if (!best && (int32_t(1) << (cat - 1)) <= left) best = cat;
        }
        if (best) {
            const int32_t v = std::min(left, (int32_t(1) << best) - 1);
            out.push_back(sign * v);
            change -= sign * v;
        } else if (least) {
            // Smaller than any value the table can say: two of the least
            // category's values, lo + left and -lo, whose sum it is.
            const int32_t lo = int32_t(1) << (least - 1);
            out.push_back(sign * (lo + left));
            out.push_back(-sign * lo);
            change = 0;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<JpegScanIndex::Excerpt> JpegScanIndex::Cut(std::span<const uint8_t> jpeg, const Rect& part) const
{
    if (jpeg.size() != fileSize_ || HashOf(jpeg.first(scanStart_)) != headerHash_) return std::nullopt;
    const int64_t left = std::max<int64_t>(0, part.left), top = std::max<int64_t>(0, part.top);
    const int64_t right = std::min<int64_t>(width_, part.right), bottom = std::min<int64_t>(height_, part.bottom);
    if (left >= right || top >= bottom) return std::nullopt;

    // The MCUs that hold the part, one more on every side where the picture
    // goes on; the columns widened to the index's entries.
    uint32_t column0 = uint32_t(left / mcuWidth_), column1 = uint32_t((right + mcuWidth_ - 1) / mcuWidth_);
    uint32_t row0 = uint32_t(top / mcuHeight_), row1 = uint32_t((bottom + mcuHeight_ - 1) / mcuHeight_);
    if (column0 > 0) --column0;
    if (column1 < mcuColumns_) ++column1;
    if (row0 > 0) --row0;
    if (row1 < mcuRows_) ++row1;
    column0 = column0 / columnsPerEntry_ * columnsPerEntry_;
    column1 = std::min(mcuColumns_, (column1 + columnsPerEntry_ - 1) / columnsPerEntry_ * columnsPerEntry_);

    // Flat blocks bring the DC values to the index's: before each row's
    // stretch when it starts inside the rows (beside its margin), else after
    // it when it ends inside them; a flat row above the first one when the
    // stretches start at the left edge below the top (beside the margin row).
    const bool before = column0 > 0;
    const bool after = !before && column1 < mcuColumns_;
    const bool flatRow = !before && row0 > 0;
    const size_t count = components_.size();

    struct Move {
        int32_t from[4] = {}, to[4] = {};
    };
    auto spellAll = [&](const Move& m, std::vector<Deltas>& out) {
        out.clear();
        for (size_t c = 0; c < count; ++c) {
            auto d = Spell(m.to[c] - m.from[c], components_[c]);
            if (!d) return false;
            out.push_back(std::move(*d));
        }
        return true;
    };
    std::vector<std::vector<Deltas>> rowMoves;  // per row: per component
    uint32_t flat = (before || after) ? 1 : 0;  // flat MCUs beside each stretch
    for (uint32_t row = row0; row < row1; ++row) {
        Move m;
        if (before) {
            if (row > row0) std::copy(At(row - 1, column1).dc, At(row - 1, column1).dc + 4, m.from);
            std::copy(At(row, column0).dc, At(row, column0).dc + 4, m.to);
        } else if (after) {
            std::copy(At(row, column1).dc, At(row, column1).dc + 4, m.from);
            const Entry& next = row + 1 < row1 ? At(row + 1, 0) : At(row, column1);
            std::copy(next.dc, next.dc + 4, m.to);
        }
        rowMoves.emplace_back();
        if ((before || after) && !spellAll(m, rowMoves.back())) return std::nullopt;
        for (size_t c = 0; c < rowMoves.back().size(); ++c) {
            const uint32_t blocks = components_[c].blocks;
            flat = std::max(flat, uint32_t((rowMoves.back()[c].size() + blocks - 1) / blocks));
        }
    }
    std::vector<Deltas> firstMove;
    if (flatRow) {
        Move m;
        std::copy(At(row0, 0).dc, At(row0, 0).dc + 4, m.to);
        if (!spellAll(m, firstMove)) return std::nullopt;
    }

    const uint64_t stretch = column1 == mcuColumns_ ? uint64_t(width_) - uint64_t(column0) * mcuWidth_
                                                    : uint64_t(column1 - column0) * mcuWidth_;
    const uint64_t flatWidth = (before || after) ? uint64_t(flat) * mcuWidth_ : 0;
    const uint64_t excerptWidth = flatWidth + stretch;
    const uint64_t excerptHeight = (flatRow ? mcuHeight_ : 0) +
                                   (row1 == mcuRows_ ? uint64_t(height_) - uint64_t(row0) * mcuHeight_
                                                     : uint64_t(row1 - row0) * mcuHeight_);
    if (excerptWidth > 65535 || excerptHeight > 65535) return std::nullopt;
    const uint32_t excerptColumns = uint32_t((excerptWidth + mcuWidth_ - 1) / mcuWidth_);

    // Every flat block is a DC difference and an end of block: the tables need
    // their codes (a zero difference too, for the blocks with nothing to add).
    for (const Component& c : components_)
        if (!ac_[c.acTable].length[0x00] || !dc_[c.dcTable].length[0]) return std::nullopt;
    if (flatRow) {
        for (size_t c = 0; c < count; ++c)
            if (firstMove[c].size() > size_t(excerptColumns) * components_[c].blocks) return std::nullopt;
    }

    Excerpt out;
    out.originX = int64_t(column0) * mcuWidth_ - int64_t(flatWidth * (before ? 1 : 0));
    out.originY = int64_t(row0) * mcuHeight_ - (flatRow ? int64_t(mcuHeight_) : 0);
    out.jpeg.reserve(scanStart_ + size_t((At(row1 - 1, column1).bit - At(row0, column0).bit) / 8) + 4096);
    out.jpeg.assign(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(scanStart_));
    out.jpeg[sofSizeOffset_] = uint8_t(excerptHeight >> 8);
    out.jpeg[sofSizeOffset_ + 1] = uint8_t(excerptHeight);
    out.jpeg[sofSizeOffset_ + 2] = uint8_t(excerptWidth >> 8);
    out.jpeg[sofSizeOffset_ + 3] = uint8_t(excerptWidth);

    BitWriter w(out.jpeg);
    auto flatMcus = [&](uint32_t mcus, const std::vector<Deltas>& deltas) {
        for (uint32_t m = 0; m < mcus; ++m) {
            for (size_t c = 0; c < count; ++c) {
                const Component& comp = components_[c];
                const Encoder& dc = dc_[comp.dcTable];
                const Encoder& ac = ac_[comp.acTable];
                for (uint32_t b = 0; b < comp.blocks; ++b) {
                    const size_t i = size_t(m) * comp.blocks + b;
                    const int32_t v = c < deltas.size() && i < deltas[c].size() ? deltas[c][i] : 0;
                    const int cat = Category(v);
                    w.Put(dc.code[cat], dc.length[cat]);
                    if (cat) w.Put(uint32_t(v >= 0 ? v : v + (1 << cat) - 1), cat);
                    w.Put(ac.code[0], ac.length[0]);
                }
            }
        }
    };
    auto copyBits = [&](uint64_t from, uint64_t to) {
        size_t byte = size_t(from >> 3);
        int offset = int(from & 7);
        const size_t endByte = size_t(to >> 3);
        const int endOffset = int(to & 7);
        while (byte < endByte || (byte == endByte && offset < endOffset)) {
            const uint8_t v = jpeg[byte];
            const int n = (byte == endByte ? endOffset : 8) - offset;
            w.Put((uint32_t(v) >> (8 - offset - n)) & ((1u << n) - 1), n);
            byte += v == 0xFF ? 2 : 1;  // past the stuffed zero
            offset = 0;
        }
    };

    if (flatRow) flatMcus(excerptColumns, firstMove);
    for (uint32_t row = row0; row < row1; ++row) {
        const std::vector<Deltas>& deltas = rowMoves[row - row0];
        if (before) flatMcus(flat, deltas);
        copyBits(At(row, column0).bit, At(row, column1).bit);
        if (after) flatMcus(flat, deltas);
    }
    w.Finish();
    return out;
}

} // namespace telvarin::formats
