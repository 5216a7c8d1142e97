#include "formats/bmp.h"

#include "formats/dib.h"
#include "formats/errors.h"

namespace telvarin::formats {

namespace {

// Reads the optional file header and the DIB header; leaves the stream at the
// pixel data. False when the bytes are not a bitmap.
bool ReadAll(Stream& stream, dib::Header& header, size_t start)
{
    uint64_t pixelOffset = 0;
    const auto rest = stream.Rest();
    const bool fileHeader = rest.size() >= 2 && rest[0] == 'B' && rest[1] == 'M';
    if (fileHeader) {
        if (rest.size() < 14) return false;
        stream.Skip(10);
        pixelOffset = stream.U32LE();
    }
    if (!dib::ReadHeader(stream, header, false)) return false;
    // The file header's offset wins when it points past the palette: writers put
    // gaps (colour profiles, padding) between the palette and the pixels.
    if (fileHeader && start + pixelOffset >= stream.position() && start + pixelOffset <= stream.size())
        stream.Seek(start + pixelOffset);
    return true;
}

void FillProperties(const dib::Header& h, TImageProperties& p)
{
    p.width = h.width;
    p.height = h.height;
    p.bitsPerPixel = h.bitCount;
    if (h.bitCount <= 8) {
        p.colorScheme = ColorScheme::Indexed;
        p.bitsPerSample = h.bitCount;
        p.samplesPerPixel = 1;
    } else {
        p.colorScheme = h.masks[3] ? ColorScheme::BGRA : ColorScheme::BGR;
        p.bitsPerSample = h.bitCount == 16 ? 5 : 8;
        p.samplesPerPixel = h.masks[3] ? 4 : 3;
    }
    p.compression = (h.compression == dib::kRle8 || h.compression == dib::kRle4) ? CompressionType::RLE
                                                                                 : CompressionType::None;
    p.compressionCode = h.compression;
    p.xResolution = h.xDpi;
    p.yResolution = h.yDpi;
    if (!h.topDown) p.options |= ioBottomUp;
    if (h.masks[3]) p.options |= ioHasAlpha;
}

} // namespace

bool TBMPGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    dib::Header h;
    if (!ReadAll(stream, h, stream.position())) return false;
    FillProperties(h, properties_);
    return true;
}

void TBMPGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    dib::Header h;
    if (!ReadAll(stream, h, basePosition_)) return;
    FillProperties(h, properties_);
    ProgressStart(stage::kPreparing);
    dib::DecodePixels(stream, h, bitmap_, budget, colorManager_,
                      [&](uint32_t rows) { ProgressRows(stage::kTransfering, rows, h.height); });
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreateBMPGraphic()
{
    return std::make_unique<TBMPGraphic>();
}

} // namespace telvarin::formats
