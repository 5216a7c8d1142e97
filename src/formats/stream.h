#pragma once
// A read position over bytes held in memory: every picture is read whole (at most
// Limits::maxFileSize) before a reader sees it, so readers seek freely and never
// block. Reading past the end throws EInvalidGraphic with "Stream read error in %s
// file." naming the format set with SetFormatName. Does not own the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace telvarin::formats {

class Stream {
public:
    Stream() = default;
    explicit Stream(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The short format name used in the read-error message (for example "PPM").
    void SetFormatName(std::string_view name) { formatName_ = name; }
    std::string_view formatName() const { return formatName_; }

    std::span<const uint8_t> bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    size_t position() const { return pos_; }
    size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    // Moves to an absolute position; past the end throws the read error.
    void Seek(uint64_t pos);
    // Moves forward; past the end throws the read error.
    void Skip(uint64_t count);

    // The next count bytes, and moves past them; fewer left throws the read error.
    std::span<const uint8_t> Read(uint64_t count);
    // Copies count bytes into out; fewer left throws the read error.
    void ReadInto(void* out, uint64_t count);
    // Copies up to count bytes into out; returns how many were copied.
    size_t ReadSome(void* out, size_t count);

    uint8_t U8();
    uint16_t U16LE();
    uint16_t U16BE();
    uint32_t U32LE();
    uint32_t U32BE();

    // The rest of the bytes from the position, without moving.
    std::span<const uint8_t> Rest() const { return bytes_.subspan(pos_); }

    // Throws the read error of this stream.
    [[noreturn]] void ReadError() const;

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::string formatName_;
};

} // namespace telvarin::formats
