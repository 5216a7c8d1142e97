#include "formats/gif.h"

#include <cstring>

#include <gif_lib.h>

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

std::unique_ptr<TGraphicExGraphic> CreateGIFGraphic()
{
    return std::make_unique<TGIFGraphic>();
}

} // namespace telvarin::formats
