#include "formats/eps_reader.h"

#include "formats/errors.h"
#include "formats/registry.h"
#include "formats/tiff.h"

namespace telvarin::formats::eps {

std::optional<std::span<const uint8_t>> tiffPreview(std::span<const uint8_t> b)
{
    if (b.size() < 30) return std::nullopt;
    auto le32 = [&](size_t o) {
        return uint32_t(b[o]) | (uint32_t(b[o + 1]) << 8) | (uint32_t(b[o + 2]) << 16) | (uint32_t(b[o + 3]) << 24);
    };
    if (le32(0) != 0xC6D3D0C5u) return std::nullopt;
    const uint64_t offset = le32(20), length = le32(24);
    // The preview must lie wholly inside the file.
    if (length == 0 || offset < 30 || offset > b.size() || length > b.size() - offset) return std::nullopt;
    return b.subspan(size_t(offset), size_t(length));
}

}  // namespace telvarin::formats::eps

namespace telvarin::formats {

bool TEPSGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const auto preview = eps::tiffPreview(stream.Rest());
    if (!preview) return false;
    auto tiff = FileFormatList().CreateReader("tif");
    tiff->SetLimits(limits());
    Stream previewStream(*preview);
    if (tiff->ReadProperties(previewStream, 0)) {
        properties_ = tiff->ImageProperties();
        metadata_ = tiff->Metadata();  // the preview's orientation and profile are the picture's
    }
    return true;
}

void TEPSGraphic::CheckHeader() const
{
    CheckTiffHeader(properties_);
}

void TEPSGraphic::DecodeStream(Stream& stream)
{
    BeginDecode(stream);
    const auto preview = eps::tiffPreview(stream.Rest());
    if (!preview) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, eps::kShortName));
    ProgressStart(stage::kPreparing);
    // The preview is an ordinary TIFF file: the TIFF reader decodes it, with
    // this picture's limits and progress.
    auto tiff = FileFormatList().CreateReader("tif");
    tiff->SetLimits(limits());
    tiff->SetProgressHandler([this](const ProgressEvent& e) {
        if (e.stage == ProgressStage::Running) ReportProgress(e.stage, e.percent, e.redraw, e.rect, e.text);
    });
    tiff->LoadFromMemory(*preview);
    properties_ = tiff->ImageProperties();
    metadata_ = tiff->Metadata();
    bitmap_ = tiff->TakeBitmap();
    stream.Seek(stream.size());
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreateEPSGraphic()
{
    return std::make_unique<TEPSGraphic>();
}

}  // namespace telvarin::formats
