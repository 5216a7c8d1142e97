#include "formats/ppm_reader.h"

#include <vector>

namespace telvarin::formats::ppm {

using namespace support;

namespace {

struct Header {
    int kind;   // 1..6
    uint32_t width, height, maxValue;
    size_t dataStart;
};

// Reads the text numbers of the header and of P1-P3 data.
class TextReader {
public:
    TextReader(std::span<const uint8_t> b, size_t pos) : b_(b), pos_(pos) {}
    size_t position() const { return pos_; }

    // The next decimal number after white space and comments; nothing when the
    // data ends or holds something else.
    std::optional<uint32_t> number()
    {
        skipSpace();
        if (pos_ >= b_.size() || b_[pos_] < '0' || b_[pos_] > '9') return std::nullopt;
        uint64_t v = 0;
        while (pos_ < b_.size() && b_[pos_] >= '0' && b_[pos_] <= '9') {
            v = v * 10 + (b_[pos_++] - '0');
            if (v > 0xFFFFFFFFu) return std::nullopt;
        }
        return uint32_t(v);
    }

    // P1 allows bits without separating space.
    std::optional<uint32_t> bit()
    {
        skipSpace();
        if (pos_ >= b_.size() || (b_[pos_] != '0' && b_[pos_] != '1')) return std::nullopt;
        return uint32_t(b_[pos_++] - '0');
    }

    void skipSpace()
    {
        while (pos_ < b_.size()) {
            uint8_t c = b_[pos_];
            if (c == '#') {
                while (pos_ < b_.size() && b_[pos_] != '\n' && b_[pos_] != '\r') ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // Binary data starts after exactly one white-space byte following the header.
    bool oneSpace()
    {
        if (pos_ >= b_.size()) return false;
        uint8_t c = b_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
        ++pos_;
        return true;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return std::nullopt;
    Header h{};
    h.kind = b[1] - '0';
    TextReader t(b, 2);
    auto w = t.number();
    auto hh = t.number();
    if (!w || !hh || *w == 0 || *hh == 0) return std::nullopt;
    h.width = *w;
    h.height = *hh;
    h.maxValue = 1;
    if (h.kind != 1 && h.kind != 4) {
        auto m = t.number();
        if (!m || *m == 0 || *m > 65535) return std::nullopt;
        h.maxValue = *m;
    }
    if (h.kind >= 4 && !t.oneSpace()) return std::nullopt;
    h.dataStart = t.position();
    return h;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    const bool colour = h->kind == 3 || h->kind == 6;
    const uint32_t bits = (h->kind == 1 || h->kind == 4) ? 1 : (h->maxValue > 255 ? 16 : 8);
    return sampleFacts(h->width, h->height, bits, colour ? 3 : 1, colour ? Scheme::Rgb : Scheme::Grey);
}

RgbaImage decode(std::span<const uint8_t> bytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    // Binary data has a fixed size; a text sample takes a digit and a
    // separator at least (a P1 bit, one character).
    {
        ByteCursor data(bytes, kReadName);
        data.seek(h->dataStart);
        const uint64_t samples = product(h->width, h->height, (h->kind == 3 || h->kind == 6) ? 3 : 1);
        switch (h->kind) {
        case 1: data.require(samples); break;
        case 2: case 3: data.require(samples > 0 ? product(samples, 2) - 1 : 0); break;
        case 4: data.require(product(ceilDiv(h->width, 8), h->height)); break;
        default: data.require(product(samples, h->maxValue > 255 ? 2 : 1)); break;
        }
    }
    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    const unsigned samples = (h->kind == 3 || h->kind == 6) ? 3 : 1;
    const bool text = h->kind <= 3;
    const bool wide = h->maxValue > 255;

    TextReader t(bytes, h->dataStart);
    ByteCursor in(bytes, kReadName);
    in.seek(h->dataStart);
    RowReporter rows(ctx, h->height);
    std::vector<uint8_t> packed;
    if (h->kind == 4) packed.resize((size_t(h->width) + 7) / 8);

    for (uint32_t y = 0; y < h->height; ++y) {
        uint8_t* out = image.row(y);
        if (h->kind == 4) {
            auto src = in.take(packed.size());
            for (uint32_t x = 0; x < h->width; ++x) {
                uint8_t v = (src[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v;
                out[4 * x + 3] = 255;
            }
        } else {
            for (uint32_t x = 0; x < h->width; ++x) {
                uint8_t s[3];
                for (unsigned k = 0; k < samples; ++k) {
                    uint32_t v;
                    if (h->kind == 1) {
                        auto bit = t.bit();
                        if (!bit) failReadError(kReadName);
                        v = *bit ? 0 : 1;
                    } else if (text) {
                        auto n = t.number();
                        if (!n) failReadError(kReadName);
                        v = *n;
                    } else {
                        v = wide ? in.be16() : in.u8();
                    }
                    s[k] = scaleTo8(v, h->maxValue);
                }
                uint8_t* px = out + size_t(x) * 4;
                px[0] = s[0];
                px[1] = samples == 3 ? s[1] : s[0];
                px[2] = samples == 3 ? s[2] : s[0];
                px[3] = 255;
            }
        }
        rows.rowsDone(y + 1);
    }
    return image;
}


}  // namespace telvarin::formats::ppm

namespace telvarin::formats {

bool TPPMGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6';
}

std::optional<support::HeaderFacts> TPPMGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return ppm::readHeader(bytes);
}

support::RgbaImage TPPMGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    return ppm::decode(bytes, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreatePPMGraphic()
{
    return std::make_unique<TPPMGraphic>();
}

}  // namespace telvarin::formats
