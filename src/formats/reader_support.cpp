#include "formats/reader_support.h"

#include <algorithm>
#include <cstring>

#include "formats/errors.h"

namespace telvarin::formats::support {

void failInvalid(const char* shortName)
{
    throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, shortName));
}

void failReadError(const char* shortName)
{
    throw EInvalidGraphic(FormatMessage(msg::kStreamReadError, shortName));
}

void failUnsupported(std::string_view what, const char* shortName)
{
    throw EInvalidGraphic(FormatMessage(msg::kNotSupported, what, shortName));
}

void failColorFormat(const char* shortName)
{
    throw EInvalidGraphic(FormatMessage(msg::kInvalidColorFormat, shortName));
}

void failCompression(std::string_view message)
{
    throw EGraphicCompression(std::string(message));
}

void ByteCursor::need(uint64_t count)
{
    if (count > remaining()) failReadError(shortName_);
}

void ByteCursor::seek(uint64_t offset)
{
    if (offset > bytes_.size()) failReadError(shortName_);
    pos_ = static_cast<size_t>(offset);
}

void ByteCursor::skip(uint64_t count)
{
    need(count);
    pos_ += static_cast<size_t>(count);
}

uint8_t ByteCursor::u8()
{
    need(1);
    return bytes_[pos_++];
}

uint16_t ByteCursor::le16()
{
    need(2);
    uint16_t v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t ByteCursor::le32()
{
    need(4);
    uint32_t v = uint32_t(bytes_[pos_]) | (uint32_t(bytes_[pos_ + 1]) << 8) |
                 (uint32_t(bytes_[pos_ + 2]) << 16) | (uint32_t(bytes_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
}

uint16_t ByteCursor::be16()
{
    need(2);
    uint16_t v = uint16_t((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t ByteCursor::be32()
{
    need(4);
    uint32_t v = (uint32_t(bytes_[pos_]) << 24) | (uint32_t(bytes_[pos_ + 1]) << 16) |
                 (uint32_t(bytes_[pos_ + 2]) << 8) | uint32_t(bytes_[pos_ + 3]);
    pos_ += 4;
    return v;
}

double ByteCursor::leDouble()
{
    uint64_t lo = le32();
    uint64_t hi = le32();
    uint64_t bits = lo | (hi << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::span<const uint8_t> ByteCursor::take(uint64_t count)
{
    need(count);
    auto s = bytes_.subspan(pos_, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
    return s;
}

size_t DecodeContext::buffer(uint64_t a, uint64_t b, uint64_t c)
{
    const std::string_view name = budget_.formatName();
    return static_cast<size_t>(budget_.Reserve(CheckedMul(CheckedMul(a, b, name), c, name)));
}

HeaderFacts sampleFacts(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t samplesPerPixel,
                        Scheme scheme, Packing packing)
{
    HeaderFacts f;
    f.width = width;
    f.height = height;
    f.bitsPerSample = bitsPerSample;
    f.samplesPerPixel = samplesPerPixel;
    f.bitsPerPixel = bitsPerSample * samplesPerPixel;
    f.scheme = scheme;
    f.packing = packing;
    return f;
}

Palette256 greyPalette()
{
    Palette256 palette;
    for (unsigned i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return palette;
}

void allocate(DecodeContext& ctx, RgbaImage& image, uint32_t width, uint32_t height, const char* shortName)
{
    if (width == 0 || height == 0) failInvalid(shortName);
    ctx.bitmap().Allocate(width, height, PixelFormat::Rgba32, ctx.budget());
    image.width = width;
    image.height = height;
    image.bitmap = &ctx.bitmap();
}

void unpackBits(ByteCursor& in, std::span<uint8_t> out)
{
    size_t o = 0;
    while (o < out.size()) {
        int8_t n = static_cast<int8_t>(in.u8());
        if (n >= 0) {
            size_t count = size_t(n) + 1;
            auto src = in.take(count);
            size_t use = std::min(count, out.size() - o);
            std::memcpy(out.data() + o, src.data(), use);
            o += use;
        } else if (n != -128) {
            size_t count = size_t(1 - n);
            uint8_t v = in.u8();
            size_t use = std::min(count, out.size() - o);
            std::memset(out.data() + o, v, use);
            o += use;
        }
    }
}

}  // namespace telvarin::formats::support
