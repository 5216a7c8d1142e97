#pragma once
// The reader contract (TGraphicExGraphic) for the readers of this folder that
// parse their format themselves from the bytes in memory: each supplies a
// signature test, a header parser and a decoding core; this base does the
// common shape of ReadProperties and DecodeStream (properties, start position,
// "Preparing..." over the whole picture, the stage reports, completion).
//
// ReadProperties is false only when the signature does not match (the data is
// not of this format: DecodeStream then leaves the picture empty). A file that
// has the signature but a header that does not hold together raises the
// format's invalid-format message from DecodeStream.

#include <cstdint>
#include <optional>
#include <span>

#include "formats/graphic.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

class SelfParsedGraphic : public TGraphicExGraphic {
public:
    bool ReadProperties(Stream& stream, int imageIndex) override;
    void DecodeStream(Stream& stream) override;

protected:
    // True when the bytes start like this format (magic number, or for formats
    // without one the plausibility test of the whole header).
    virtual bool Signature(std::span<const uint8_t> bytes) const = 0;
    // The header facts; nothing when the header does not hold together.
    virtual std::optional<support::HeaderFacts> Facts(std::span<const uint8_t> bytes) const = 0;
    // Decodes into ctx's bitmap (Rgba32). Throws the contract's errors.
    virtual support::RgbaImage Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx) = 0;
};

}  // namespace telvarin::formats
