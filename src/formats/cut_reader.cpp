#include "formats/cut_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "formats/errors.h"

namespace telvarin::formats::cut {

using namespace support;

namespace {

struct Header {
    uint16_t width, height;
};

std::optional<Header> parse(std::span<const uint8_t> b)
{
    if (b.size() < 6) return std::nullopt;
    Header h{uint16_t(b[0] | (b[1] << 8)), uint16_t(b[2] | (b[3] << 8))};
    // The third word is reserved and always 0: with no signature, it and a
    // first line that fits in the file are what tell a CUT picture.
    if (h.width == 0 || h.height == 0 || b[4] != 0 || b[5] != 0) return std::nullopt;
    if (b.size() >= 8 && size_t(b[6] | (b[7] << 8)) > b.size() - 8) return std::nullopt;
    return h;
}

using Palette = Palette256;

// Dr. Halo palette: 40-byte header ("AH", ..., highest index, highest red,
// green and blue values), then 16-bit RGB triples in 512-byte blocks; a triple
// never straddles two blocks.
bool readPalette(std::span<const uint8_t> b, Palette& palette)
{
    if (b.size() < 40 || b[0] != 'A' || b[1] != 'H') return false;
    auto le16 = [&](size_t o) { return unsigned(b[o] | (b[o + 1] << 8)); };
    unsigned maxIndex = std::min(le16(12), 255u);
    unsigned maxValue[3] = {le16(14), le16(16), le16(18)};
    size_t pos = 40;
    for (unsigned i = 0; i <= maxIndex; ++i) {
        if (pos % 512 + 6 > 512) pos = (pos / 512 + 1) * 512;
        if (pos + 6 > b.size()) break;
        for (unsigned c = 0; c < 3; ++c) {
            unsigned v = le16(pos + 2 * c);
            palette[i][c] = maxValue[c] ? scaleTo8(v, maxValue[c]) : uint8_t(std::min(v, 255u));
        }
        pos += 6;
    }
    return true;
}

}  // namespace

std::optional<HeaderFacts> readHeader(std::span<const uint8_t> bytes)
{
    auto h = parse(bytes);
    if (!h) return std::nullopt;
    return sampleFacts(h->width, h->height, 8, 1, Scheme::Indexed, Packing::RunLength);
}

RgbaImage decode(std::span<const uint8_t> bytes, std::span<const uint8_t> paletteBytes, DecodeContext& ctx)
{
    auto h = parse(bytes);
    if (!h) failInvalid(kShortName);

    Palette palette = greyPalette();
    if (!paletteBytes.empty()) {
        Palette fromFile{};
        if (readPalette(paletteBytes, fromFile)) palette = fromFile;
    }

    // Every line carries its two-byte length at least.
    ByteCursor in(bytes, kShortName);
    in.seek(6);
    in.require(product(h->height, 2));
    RgbaImage image;
    allocate(ctx, image, h->width, h->height, kShortName);
    RowReporter rows(ctx, h->height);
    for (uint32_t y = 0; y < h->height; ++y) {
        // Each line is preceded by its packed length; decode within it.
        ByteCursor line(in.take(in.le16()), kShortName);
        uint8_t* out = image.row(y);
        uint32_t x = 0;
        while (x < h->width && !line.atEnd()) {
            uint8_t c = line.u8();
            uint32_t count = c & 0x7F;
            if (count == 0) break;
            if (c & 0x80) {
                uint8_t v = line.u8();
                for (uint32_t k = 0; k < count && x < h->width; ++k, ++x)
                    std::memcpy(out + size_t(x) * 4, palette[v].data(), 3);
            } else {
                auto src = line.take(count);
                for (uint32_t k = 0; k < count && x < h->width; ++k, ++x)
                    std::memcpy(out + size_t(x) * 4, palette[src[k]].data(), 3);
            }
        }
        for (uint32_t i = 0; i < h->width; ++i) out[size_t(i) * 4 + 3] = 255;
        rows.rowsDone(y + 1);
    }
    return image;
}

std::string paletteFileFor(const std::string& picturePath)
{
    namespace fs = std::filesystem;
    fs::path path(picturePath);
    std::error_code ec;
    for (const char* ext : {".pal", ".PAL"}) {
        fs::path candidate = path;
        candidate.replace_extension(ext);
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    // Any other letter case of the same name.
    auto lower = [](std::string s) {
        for (auto& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        return s;
    };
    fs::path wanted = path;
    wanted.replace_extension(".pal");
    const std::string wantedName = lower(wanted.filename().string());
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wantedName && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}


bool signature(std::span<const uint8_t> bytes)
{
    return parse(bytes).has_value();
}

}  // namespace telvarin::formats::cut

namespace telvarin::formats {

bool TCUTGraphic::Signature(std::span<const uint8_t> bytes) const
{
    return cut::signature(bytes);
}

std::optional<support::HeaderFacts> TCUTGraphic::Facts(std::span<const uint8_t> bytes) const
{
    return cut::readHeader(bytes);
}

support::RgbaImage TCUTGraphic::Decode(std::span<const uint8_t> bytes, support::DecodeContext& ctx)
{
    // The palette lives in a file beside the picture; without one (a picture
    // read from memory, or no .pal) the indices show as grey levels.
    std::vector<uint8_t> palette;
    if (!FileName().empty()) {
        const std::string path = cut::paletteFileFor(FileName());
        if (!path.empty()) {
            try {
                palette = ReadWholeFile(path, cut::kMaxPaletteFile);
            } catch (const EGraphicError&) {
                palette.clear();
            }
        }
    }
    return cut::decode(bytes, palette, ctx);
}

std::unique_ptr<TGraphicExGraphic> CreateCUTGraphic()
{
    return std::make_unique<TCUTGraphic>();
}

}  // namespace telvarin::formats
