#include "formats/self_parsed_graphic.h"

#include <algorithm>

namespace telvarin::formats {

namespace {

ColorScheme ToScheme(support::Scheme s)
{
    using S = support::Scheme;
    switch (s) {
    case S::Indexed: return ColorScheme::Indexed;
    case S::Grey: return ColorScheme::Grey;
    case S::GreyAlpha: return ColorScheme::GreyAlpha;
    case S::Rgb: return ColorScheme::RGB;
    case S::Rgba: return ColorScheme::RGBA;
    case S::Cmyk:
    case S::Cmyka: return ColorScheme::CMYK;
    case S::Lab: return ColorScheme::CIELab;
    case S::YCbCr: return ColorScheme::PhotoYCC;
    case S::Unknown: break;
    }
    return ColorScheme::Unknown;
}

CompressionType ToCompression(support::Packing p)
{
    using P = support::Packing;
    switch (p) {
    case P::None: return CompressionType::None;
    case P::RunLength: return CompressionType::RLE;
    case P::PackBits: return CompressionType::PackedBits;
    case P::Lz77: return CompressionType::LZ77;
    case P::Other: return CompressionType::Other;
    }
    return CompressionType::Unknown;
}

std::string_view StageText(support::Stage stage)
{
    switch (stage) {
    case support::Stage::Preparing: return stage::kPreparing;
    case support::Stage::LoadingData: return stage::kLoadingData;
    case support::Stage::Upsampling: return stage::kUpsampling;
    case support::Stage::Transferring: break;
    }
    return stage::kTransfering;
}

}  // namespace

bool SelfParsedGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const auto bytes = stream.Rest();
    if (!Signature(bytes)) return false;
    if (auto f = Facts(bytes)) {
        properties_.width = f->width;
        properties_.height = f->height;
        properties_.bitsPerSample = f->bitsPerSample;
        properties_.samplesPerPixel = f->samplesPerPixel;
        properties_.bitsPerPixel = f->bitsPerPixel;
        properties_.colorScheme = ToScheme(f->scheme);
        properties_.compression = ToCompression(f->packing);
        properties_.xResolution = f->xResolution;
        properties_.yResolution = f->yResolution;
        if (f->scheme == support::Scheme::GreyAlpha || f->scheme == support::Scheme::Rgba ||
            f->scheme == support::Scheme::Cmyka)
            properties_.options |= ioHasAlpha;
        if (f->bottomUp) properties_.options |= ioBottomUp;
    }
    return true;
}

void SelfParsedGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    if (!ReadProperties(stream, 0)) return;
    stream.Seek(basePosition_);
    ProgressStart(stage::kPreparing);

    const uint32_t height = properties_.height;
    support::DecodeContext ctx(bitmap_, budget, [this, height](support::Stage s, int percent) {
        if (s == support::Stage::Preparing) return;   // sent once, above
        percent = std::clamp(percent, 0, 100);
        // Only the transfer fills rows of the bitmap; the other stages work on
        // the file's data and have nothing to draw yet.
        const bool rows = s == support::Stage::Transferring;
        const Rect rect{0, 0, int32_t(properties_.width), rows ? int32_t(uint64_t(height) * percent / 100) : 0};
        ReportProgress(ProgressStage::Running, percent, rows, rect, StageText(s));
    });
    support::RgbaImage image = Decode(stream.Rest(), ctx);
    // The header facts may have been partial (a header checked only by its
    // signature); the decoded picture is authoritative.
    properties_.width = image.width;
    properties_.height = image.height;
    if (image.hasAlpha) properties_.options |= ioHasAlpha;
    stream.Seek(stream.size());
    ProgressEnd();
}

}  // namespace telvarin::formats
