#include "formats/stream.h"

#include <cstring>

#include "formats/errors.h"

namespace telvarin::formats {

void Stream::ReadError() const
{
    throw EInvalidGraphic(FormatMessage(msg::kStreamReadError, formatName_));
}

void Stream::Seek(uint64_t pos)
{
    if (pos > bytes_.size()) ReadError();
    pos_ = size_t(pos);
}

void Stream::Skip(uint64_t count)
{
    if (count > remaining()) ReadError();
    pos_ += size_t(count);
}

std::span<const uint8_t> Stream::Read(uint64_t count)
{
    if (count > remaining()) ReadError();
    auto s = bytes_.subspan(pos_, size_t(count));
    pos_ += size_t(count);
    return s;
}

void Stream::ReadInto(void* out, uint64_t count)
{
    auto s = Read(count);
    if (!s.empty()) std::memcpy(out, s.data(), s.size());
}

size_t Stream::ReadSome(void* out, size_t count)
{
    const size_t n = count < remaining() ? count : remaining();
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

uint8_t Stream::U8()
{
    return Read(1)[0];
}

uint16_t Stream::U16LE()
{
    auto s = Read(2);
    return uint16_t(s[0] | (s[1] << 8));
}

uint16_t Stream::U16BE()
{
    auto s = Read(2);
    return uint16_t((s[0] << 8) | s[1]);
}

uint32_t Stream::U32LE()
{
    auto s = Read(4);
    return uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 24);
}

uint32_t Stream::U32BE()
{
    auto s = Read(4);
    return (uint32_t(s[0]) << 24) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 8) | uint32_t(s[3]);
}

} // namespace telvarin::formats
