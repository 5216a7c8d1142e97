#include "formats/gif.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "formats/animation.h"
#include "formats/errors.h"

namespace telvarin::formats {

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

extern "C" int ReadGif(GifFileType* gif, GifByteType* out, int count)
{
    auto* in = static_cast<Input*>(gif->UserData);
    if (count < 0) return 0;
    const size_t n = std::min(size_t(count), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

struct Gif {
    GifFileType* file = nullptr;
    Input input{};
    int transparent = -1;
    ~Gif()
    {
        if (file) DGifCloseFile(file, nullptr);
    }
};

enum class Walk { NotGif, Damaged, NoImage, Image };

// Opens the data and reads records up to the first image descriptor.
Walk ToFirstImage(Gif& g, std::span<const uint8_t> bytes)
{
    if (bytes.size() < 6 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        return Walk::NotGif;
    g.input = {bytes.data(), bytes.size(), 0};
    int error = 0;
    g.file = DGifOpen(&g.input, ReadGif, &error);
    if (!g.file) return Walk::NotGif;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g.file, &type) == GIF_ERROR) return Walk::Damaged;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            return DGifGetImageDesc(g.file) == GIF_ERROR ? Walk::Damaged : Walk::Image;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g.file, &code, &ext) == GIF_ERROR) return Walk::Damaged;
            while (ext) {
                if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4) g.transparent = (ext[1] & 1) ? ext[4] : -1;
                if (DGifGetExtensionNext(g.file, &ext) == GIF_ERROR) return Walk::Damaged;
            }
            break;
        }
        case TERMINATE_RECORD_TYPE: return Walk::NoImage;
        default: return Walk::Damaged;
        }
    }
}

// What a walk over the whole file finds: the images it holds and the plays
// its looping extension asks for (1 without one, 0 for ever).
struct FrameWalk {
    uint32_t frames = 0;
    uint32_t plays = 1;
};

// Reads the NETSCAPE2.0 (or ANIMEXTS1.0) looping extension: its count is the
// repetitions after the first play, 0 for ever.
void ReadLooping(GifFileType* file, GifByteType* ext, FrameWalk& walk, bool& broken)
{
    const bool looping = ext && ext[0] == 11 &&
                         (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0);
    while (ext) {
        if (DGifGetExtensionNext(file, &ext) == GIF_ERROR) {
            broken = true;
            return;
        }
        if (looping && ext && ext[0] >= 3 && ext[1] == 1) {
            const uint32_t repeats = uint32_t(ext[2]) | uint32_t(ext[3]) << 8;
            walk.plays = repeats == 0 ? 0 : repeats + 1;
        }
    }
}

// Counts the images without decoding them (their coded data is skipped a
// block at a time). A damaged file counts what comes before the damage.
FrameWalk CountFrames(std::span<const uint8_t> bytes)
{
    FrameWalk walk;
    Gif g;
    g.input = {bytes.data(), bytes.size(), 0};
    int error = 0;
    g.file = DGifOpen(&g.input, ReadGif, &error);
    if (!g.file) return walk;
    bool broken = false;
    while (!broken) {
        GifRecordType type;
        if (DGifGetRecordType(g.file, &type) == GIF_ERROR) break;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g.file, &code, &ext) == GIF_ERROR) break;
            if (code == APPLICATION_EXT_FUNC_CODE) ReadLooping(g.file, ext, walk, broken);
            else
                while (ext && !broken) broken = DGifGetExtensionNext(g.file, &ext) == GIF_ERROR;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(g.file) == GIF_ERROR) break;
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(g.file, &codeSize, &block) == GIF_ERROR) break;
            while (block)
                if (DGifGetCodeNext(g.file, &block) == GIF_ERROR) {
                    broken = true;
                    break;
                }
            if (!broken) ++walk.frames;
        } else {
            break;
        }
    }
    return walk;
}

} // namespace

namespace {

// The header facts of the first image, once g stands at its descriptor.
void FillProperties(const Gif& g, TImageProperties& p)
{
    p.width = uint32_t(g.file->Image.Width);
    p.height = uint32_t(g.file->Image.Height);
    const ColorMapObject* map = g.file->Image.ColorMap ? g.file->Image.ColorMap : g.file->SColorMap;
    p.bitsPerSample = map ? uint32_t(map->BitsPerPixel) : 8;
    p.bitsPerPixel = p.bitsPerSample;
    p.samplesPerPixel = 1;
    p.colorScheme = ColorScheme::Indexed;
    p.compression = CompressionType::GIFLZW;
    if (g.file->Image.Interlace) p.options |= ioInterlaced;
    if (g.transparent >= 0) p.options |= ioHasAlpha;
    p.imageCount = 1;
}

} // namespace

bool TGIFGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    Gif g;
    const Walk w = ToFirstImage(g, stream.Rest());
    if (w == Walk::NotGif) return false;
    if (w != Walk::Image) throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    FillProperties(g, properties_);
    metadata_.frameCount = CountFrames(stream.Rest()).frames;
    properties_.imageCount = metadata_.frameCount;
    return true;
}

void TGIFGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    Gif g;
    const Walk walk = ToFirstImage(g, stream.Rest());
    if (walk == Walk::NotGif) return;
    if (walk != Walk::Image) throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    FillProperties(g, properties_);
    metadata_.frameCount = CountFrames(stream.Rest()).frames;
    properties_.imageCount = metadata_.frameCount;
    budget.CheckDimensions(properties_.width, properties_.height);
    ProgressStart(stage::kPreparing);

    const uint32_t w = properties_.width, h = properties_.height;
    bitmap_.Allocate(w, h, PixelFormat::Indexed8, budget);
    if (bitmap_.empty()) return;
    const ColorMapObject* map = g.file->Image.ColorMap ? g.file->Image.ColorMap : g.file->SColorMap;
    auto& pal = bitmap_.palette();
    if (map) {
        for (int i = 0; i < map->ColorCount; ++i)
            pal.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255});
    } else {
        pal = TColorManager::GreyPalette(8);
    }
    if (g.transparent >= 0 && size_t(g.transparent) < pal.size()) pal[size_t(g.transparent)].a = 0;

    auto fail = [&]() {
        bitmap_.Clear();
        throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    };
    if (g.file->Image.Interlace) {
        static constexpr uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        uint64_t done = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (uint32_t y = kStart[pass]; y < h; y += kStep[pass]) {
                if (DGifGetLine(g.file, bitmap_.row(y), int(w)) == GIF_ERROR) fail();
                ProgressRows(stage::kTransfering, ++done, h);
            }
    } else {
        for (uint32_t y = 0; y < h; ++y) {
            if (DGifGetLine(g.file, bitmap_.row(y), int(w)) == GIF_ERROR) fail();
            ProgressRows(stage::kTransfering, y + 1, h);
        }
    }
    ProgressEnd();
}

namespace {

constexpr const char* kName = "GIF";

// GIF frames composed on the logical screen as the graphic control
// extensions say: each frame's transparent colour, its delay, and what is
// left of it before the next frame (nothing changed, its area cleared, or the
// canvas as it was before it).
class GifAnimation final : public AnimationDecoder {
public:
    GifAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes, const Limits& limits, FrameWalk walk)
        : bytes_(std::move(bytes)), limits_(limits), walk_(walk)
    {
    }

    // Opens the file and makes the canvas; false for data giflib refuses.
    bool Open()
    {
        if (!Start()) return false;
        uint32_t w = uint32_t(std::max(0, gif_->file->SWidth)), h = uint32_t(std::max(0, gif_->file->SHeight));
        AllocationBudget budget(limits_, kName);
        budget.CheckDimensions(w, h);
        if (w == 0 || h == 0) return false;
        canvas_.Allocate(w, h, PixelFormat::Rgba32, budget);
        // The saved canvas and two frames in flight besides this one.
        budget.Reserve(CheckedMul(uint64_t(w) * h, 4 * 3, kName));
        return true;
    }

    uint32_t FrameCount() const override { return walk_.frames; }
    uint32_t PlayCount() const override { return walk_.plays; }
    PictureSize Canvas() const override { return {canvas_.width(), canvas_.height()}; }

protected:
    bool NextStored(Bitmap& picture, uint32_t& delayMs) override
    {
        int disposal = 0, transparent = -1;
        uint32_t delayCs = 0;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif_->file, &type) == GIF_ERROR) Fail();
            if (type == TERMINATE_RECORD_TYPE) return false;
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif_->file, &code, &ext) == GIF_ERROR) Fail();
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                    disposal = (ext[1] >> 2) & 7;
                    transparent = (ext[1] & 1) ? ext[4] : -1;
                    delayCs = uint32_t(ext[2]) | uint32_t(ext[3]) << 8;
                }
                while (ext)
                    if (DGifGetExtensionNext(gif_->file, &ext) == GIF_ERROR) Fail();
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif_->file) == GIF_ERROR) Fail();
            break;
        }
        UndoPrevious();
        const GifImageDesc& d = gif_->file->Image;
        const Rect area{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height};
        if (disposal == 3) saved_ = Copy(canvas_);
        Draw(d, transparent);
        previousDisposal_ = disposal;
        previousArea_ = area;
        delayMs = delayCs * 10;
        picture = Copy(canvas_);
        return true;
    }

    void Rewind() override
    {
        if (!Start()) Fail();
        std::fill(canvas_.pixels().begin(), canvas_.pixels().end(), uint8_t(0));
        previousDisposal_ = 0;
    }

private:
    [[noreturn]] static void Fail() { throw EGraphicCompression(FormatMessage(msg::kCompressionError, kName)); }

    bool Start()
    {
        gif_ = std::make_unique<Gif>();
        gif_->input = {bytes_->data(), bytes_->size(), 0};
        int error = 0;
        gif_->file = DGifOpen(&gif_->input, ReadGif, &error);
        return gif_->file != nullptr;
    }

    Bitmap Copy(const Bitmap& from) const
    {
        AllocationBudget budget(limits_, kName);
        Bitmap to;
        to.Allocate(from.width(), from.height(), PixelFormat::Rgba32, budget);
        std::memcpy(to.pixels().data(), from.pixels().data(), from.pixels().size());
        return to;
    }

    // What the previous frame asked to leave behind it.
    void UndoPrevious()
    {
        const Rect r = Clip(previousArea_);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = canvas_.row(uint32_t(y)) + size_t(r.left) * 4;
            const size_t bytes = size_t(r.right - r.left) * 4;
            if (previousDisposal_ == 2) std::memset(row, 0, bytes);
            else if (previousDisposal_ == 3 && !saved_.empty())
                std::memcpy(row, saved_.row(uint32_t(y)) + size_t(r.left) * 4, bytes);
        }
    }

    Rect Clip(Rect r) const
    {
        r.left = std::clamp<int32_t>(r.left, 0, int32_t(canvas_.width()));
        r.right = std::clamp<int32_t>(r.right, r.left, int32_t(canvas_.width()));
        r.top = std::clamp<int32_t>(r.top, 0, int32_t(canvas_.height()));
        r.bottom = std::clamp<int32_t>(r.bottom, r.top, int32_t(canvas_.height()));
        return r;
    }

    // Decodes the frame's rows onto the canvas; rows and columns outside it
    // are decoded and dropped.
    void Draw(const GifImageDesc& d, int transparent)
    {
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->file->SColorMap;
        const int colours = map ? map->ColorCount : 0;
        if (d.Width <= 0 || d.Height <= 0) return;
        AllocationBudget budget(limits_, kName);
        budget.CheckDimensions(uint64_t(d.Width), uint64_t(d.Height));
        line_.resize(size_t(d.Width));
        auto drawRow = [&](int32_t y) {
            if (DGifGetLine(gif_->file, line_.data(), d.Width) == GIF_ERROR) Fail();
            const int32_t cy = d.Top + y;
            if (cy < 0 || cy >= int32_t(canvas_.height())) return;
            uint8_t* row = canvas_.row(uint32_t(cy));
            for (int32_t x = 0; x < d.Width; ++x) {
                const int32_t cx = d.Left + x;
                const int index = line_[size_t(x)];
                if (cx < 0 || cx >= int32_t(canvas_.width()) || index == transparent) continue;
                uint8_t* p = row + size_t(cx) * 4;
                if (index < colours) {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                } else {
                    p[0] = p[1] = p[2] = 0; // past the colour table: black, as the still reader shows it
                }
                p[3] = 255;
            }
        };
        if (d.Interlace) {
            static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = kStart[pass]; y < d.Height; y += kStep[pass]) drawRow(y);
        } else {
            for (int32_t y = 0; y < d.Height; ++y) drawRow(y);
        }
    }

    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    Limits limits_;
    FrameWalk walk_;
    std::unique_ptr<Gif> gif_;
    Bitmap canvas_, saved_;
    std::vector<uint8_t> line_;
    int previousDisposal_ = 0;
    Rect previousArea_;
};

} // namespace

std::unique_ptr<AnimationDecoder> OpenGifAnimation(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                   const Limits& limits)
{
    const FrameWalk walk = CountFrames(*bytes);
    if (walk.frames < 2) return nullptr;
    auto animation = std::make_unique<GifAnimation>(std::move(bytes), limits, walk);
    if (!animation->Open()) return nullptr;
    return animation;
}

std::unique_ptr<TGraphicExGraphic> CreateGIFGraphic()
{
    return std::make_unique<TGIFGraphic>();
}

} // namespace telvarin::formats
