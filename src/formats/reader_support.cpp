#include "formats/reader_support.h"

#include <algorithm>
#include <cstring>

#include "formats/reader_limits_bridge.h"

namespace telvarin::formats::support {

namespace {

std::string fill(const char* pattern, const char* a, const char* b = nullptr)
{
    std::string out;
    const char* args[2] = {a, b};
    int next = 0;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next < 2 && args[next]) {
            out += args[next++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

void failInvalid(const char* shortName)
{
    throw ReaderFailure(FailureKind::InvalidFormat,
                        fill("Cannot load image. Invalid or unexpected %s image format.", shortName));
}

void failReadError(const char* shortName)
{
    throw ReaderFailure(FailureKind::ReadError, fill("Stream read error in %s file.", shortName));
}

void failUnsupported(const char* what, const char* shortName)
{
    throw ReaderFailure(FailureKind::Unsupported,
                        fill("Cannot load image. %s not supported for %s files.", what, shortName));
}

void failColorFormat(const char* shortName)
{
    throw ReaderFailure(FailureKind::ColorFormat, fill("Invalid color format in %s file.", shortName));
}

void failCompression(const char* message)
{
    throw ReaderFailure(FailureKind::Compression, message);
}

void failLimits(const std::string& message)
{
    throw ReaderFailure(FailureKind::Limits, message);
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

std::span<const uint8_t> ByteCursor::takeUpTo(uint64_t count)
{
    return take(count < remaining() ? count : remaining());
}

size_t checkedImageBytes(uint64_t width, uint64_t height, uint64_t channels, const char* shortName)
{
    if (width == 0 || height == 0) failInvalid(shortName);
    if (auto message = limits::checkPicture(width, height, channels)) failLimits(*message);
    return static_cast<size_t>(width * height * channels);
}

size_t checkedBufferBytes(uint64_t a, uint64_t b, uint64_t c)
{
    if (auto message = limits::checkBuffer(a, b, c)) failLimits(*message);
    return static_cast<size_t>(a * b * c);
}

void allocate(RgbaImage& image, uint32_t width, uint32_t height, const char* shortName)
{
    size_t bytes = checkedImageBytes(width, height, 4, shortName);
    image.width = width;
    image.height = height;
    image.pixels.assign(bytes, 0);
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
