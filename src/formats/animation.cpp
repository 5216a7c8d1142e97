#include "formats/animation.h"

#include "formats/gif.h"
#include "formats/orientation.h"
#include "formats/registry.h"
#include "formats/stream.h"
#include "formats/webp_reader.h"

namespace telvarin::formats {

namespace {

using Opener = std::unique_ptr<AnimationDecoder> (*)(std::shared_ptr<const std::vector<uint8_t>>, const Limits&);

// The formats whose reader classes have an animation decoder beside them.
struct AnimatedFormat {
    const ReaderClass* readerClass;
    Opener open;
};
constexpr AnimatedFormat kAnimatedFormats[] = {
    {&kGIFGraphicClass, &OpenGifAnimation},
    {&kWebPClass, &OpenWebPAnimation},
};

} // namespace

uint32_t EffectiveDelay(uint32_t requestedMs)
{
    return requestedMs <= 10 ? 100 : requestedMs;
}

AnimationDecoder::~AnimationDecoder() = default;

PictureSize AnimationDecoder::ShownSize() const
{
    const PictureSize c = Canvas();
    return SwapsSides(step_) ? PictureSize{c.height, c.width} : c;
}

bool AnimationDecoder::Next(AnimationFrame& frame)
{
    uint32_t delay = 0;
    if (index_ == 0) ++plays_;
    if (!NextStored(frame.picture, delay)) {
        // The end of a play: the next one, unless that was the last.
        if (PlayCount() != 0 && plays_ >= PlayCount()) return false;
        Rewind();
        index_ = 0;
        ++plays_;
        if (!NextStored(frame.picture, delay)) return false;
    }
    frame.index = index_++;
    frame.delayMs = EffectiveDelay(delay);
    if (step_ != Orientation::TopLeft) {
        AllocationBudget budget(limits_, "animation");
        budget.Reserve(uint64_t(frame.picture.pixels().size()));
        frame.picture = Orient(std::move(frame.picture), step_, budget);
    }
    if (colour_) colour_->Convert(frame.picture, metadata_.colour);
    return true;
}

std::unique_ptr<AnimationDecoder> OpenAnimation(const DecodeSource& source, const DecodeRequest& request)
{
    const std::string extension = source.extension.empty() ? ExtensionOf(source.path) : source.extension;
    const TExtensionEntry* entry = FileFormatList().FindExtension(extension);
    if (!entry) return nullptr;
    Opener open = nullptr;
    for (const AnimatedFormat& f : kAnimatedFormats)
        if (f.readerClass == entry->readerClass) open = f.open;
    if (!open) return nullptr;

    auto bytes = source.bytes ? source.bytes
                              : std::make_shared<const std::vector<uint8_t>>(
                                    ReadWholeFile(source.path, request.limits.maxFileSize));
    // The still reader's header read says whether the picture moves, and
    // gives the orientation and colours its frames share.
    std::unique_ptr<TGraphicExGraphic> reader = entry->readerClass->create();
    reader->SetLimits(request.limits);
    Stream header(*bytes);
    header.SetFormatName(reader->ShortName());
    if (!reader->ReadProperties(header, 0) || reader->Metadata().frameCount < 2) return nullptr;

    std::unique_ptr<AnimationDecoder> decoder = open(std::move(bytes), request.limits);
    if (!decoder) return nullptr;
    decoder->metadata_ = reader->Metadata();
    decoder->step_ = request.applyOrientation && !decoder->metadata_.orientationApplied ? decoder->metadata_.orientation
                                                                                        : Orientation::TopLeft;
    decoder->colour_ = request.colour;
    decoder->limits_ = request.limits;
    return decoder;
}

} // namespace telvarin::formats
