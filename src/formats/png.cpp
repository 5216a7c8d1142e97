#include "formats/png.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "formats/errors.h"
#include "formats/reduce.h"

namespace telvarin::formats {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

uint32_t BE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsType(const uint8_t* t, const char* name)
{
    return std::memcmp(t, name, 4) == 0;
}

[[noreturn]] void Fail(std::string_view templ, std::string_view a = "PNG", std::string_view b = {})
{
    throw EInvalidGraphic(FormatMessage(templ, a, b));
}

// Walks every chunk up to IEND and checks what libpng would report in words of
// its own: lengths within the file, checksums, the IHDR compression method, the
// palette length, critical chunks this decoder does not know.
void CheckChunks(Stream& stream, size_t start)
{
    stream.Seek(start + 8);
    for (;;) {
        const uint32_t length = stream.U32BE();
        if (length > 0x7FFFFFFFu) stream.ReadError();
        const size_t typeAt = stream.position();
        const auto type = stream.Read(4);
        const auto data = stream.Read(length);
        const uint32_t stored = stream.U32BE();
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, stream.bytes().data() + typeAt, uInt(4 + length));
        if (uint32_t(crc) != stored) Fail(msg::kCRCError);
        if (IsType(type.data(), "IHDR")) {
            if (length != 13) Fail(msg::kInvalidFormat);
            if (data[10] != 0) Fail(msg::kNotSupported, msg::kCompressionScheme, "PNG");
        } else if (IsType(type.data(), "PLTE")) {
            if (length % 3 != 0 || length == 0 || length > 768) Fail(msg::kInvalidPalette);
        } else if (IsType(type.data(), "IEND")) {
            return;
        } else if (!(type[0] & 0x20) && !IsType(type.data(), "IDAT")) {
            throw EInvalidGraphic(std::string(msg::kUnknownCriticalChunk));
        }
        if (stream.atEnd()) return; // no IEND: libpng says whether the image data is complete
    }
}

struct Context {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char message[200] = {};
    bool extraData = false;
};

extern "C" void OnPngError(png_structp png, png_const_charp text)
{
    auto* ctx = static_cast<Context*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp png, png_const_charp text)
{
    // Benign faults stay warnings (a known-bad colour profile must not stop a
    // picture); only surplus compressed data is reported, after decoding.
    auto* ctx = static_cast<Context*>(png_get_error_ptr(png));
    if (text && (std::strstr(text, "xtra compressed data") || std::strstr(text, "oo much image data")))
        ctx->extraData = true;
}

extern "C" void OnPngRead(png_structp png, png_bytep out, size_t count)
{
    auto* ctx = static_cast<Context*>(png_get_io_ptr(png));
    if (count > ctx->size - ctx->pos) png_error(png, "Read Error");
    std::memcpy(out, ctx->data + ctx->pos, count);
    ctx->pos += count;
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Context ctx;
    ~Reader()
    {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct Layout {
    uint32_t width, height;
    int bitDepth, colorType, interlace, passes;
    PixelFormat format;
    double gamma;
    bool hasGamma;
    uint32_t xPpm, yPpm;
    size_t rowBytes;
    int unit;
    int paletteCount, transCount;
    png_color palette[256];
    uint8_t alphas[256];
};

// Phase 1: header and transformations. expandPalette: palette pictures come
// out as RGB or RGBA (for a reduction, which averages colours, not indices).
// False on a libpng error.
bool InfoPhase(Reader& r, Layout& out, uint32_t maxSide, bool expandPalette = false)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_user_limits(r.png, maxSide, maxSide);
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE); // checked before
    png_set_read_fn(r.png, &r.ctx, OnPngRead);
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    out.width = w;
    out.height = h;
    out.bitDepth = depth;
    out.colorType = color;
    out.interlace = interlace;
    out.hasGamma = png_get_gAMA(r.png, r.info, &out.gamma) != 0;
    png_uint_32 xr = 0, yr = 0;
    out.unit = 0;
    out.xPpm = out.yPpm = 0;
    if (png_get_pHYs(r.png, r.info, &xr, &yr, &out.unit)) {
        out.xPpm = xr;
        out.yPpm = yr;
    }
    out.paletteCount = out.transCount = 0;
    const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    if (color == PNG_COLOR_TYPE_PALETTE && expandPalette) {
        png_set_palette_to_rgb(r.png);
        if (trns) png_set_tRNS_to_alpha(r.png);
        out.format = trns ? PixelFormat::Rgba32 : PixelFormat::Rgb24;
    } else if (color == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(r.png, r.info, &pal, &n)) {
            out.paletteCount = n;
            std::memcpy(out.palette, pal, sizeof(png_color) * size_t(n));
        }
        if (trns) {
            png_bytep a = nullptr;
            int na = 0;
            png_get_tRNS(r.png, r.info, &a, &na, nullptr);
            out.transCount = na > 256 ? 256 : na;
            if (a) std::memcpy(out.alphas, a, size_t(out.transCount));
        }
        if (depth < 8) png_set_packing(r.png);
        out.format = PixelFormat::Indexed8;
    } else {
        if (depth == 16) png_set_strip_16(r.png);
        if (depth < 8 && (color == PNG_COLOR_TYPE_GRAY)) png_set_expand_gray_1_2_4_to_8(r.png);
        if (trns) png_set_tRNS_to_alpha(r.png);
        if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
        const bool alpha = trns || (color & PNG_COLOR_MASK_ALPHA);
        out.format = alpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24;
    }
    out.passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    out.rowBytes = png_get_rowbytes(r.png, r.info);
    return true;
}

struct RowTarget {
    uint8_t* const* rows;
    uint32_t height;
    int passes;
    void (*progress)(void*, uint64_t done, uint64_t total);
    void* progressContext;
};

// Phase 2: every row of every pass. False on a libpng error.
bool RowsPhase(Reader& r, const RowTarget& t)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    const uint64_t total = uint64_t(t.height) * uint64_t(t.passes);
    for (int pass = 0; pass < t.passes; ++pass)
        for (uint32_t y = 0; y < t.height; ++y) {
            png_read_row(r.png, t.rows[y], nullptr);
            if (t.progress && ((y & 15) == 15 || y + 1 == t.height))
                t.progress(t.progressContext, uint64_t(pass) * t.height + y + 1, total);
        }
    return true;
}

// Phase 2 of a part of the picture: rows top to bottom - 1 of a picture that
// is not interlaced, each handed to `take` (rows above top are read and
// dropped: the data is one stream). False on a libpng error.
struct PartTarget {
    uint8_t* row;
    uint32_t top, bottom;
    void (*take)(void*, const uint8_t* row, uint32_t y);
    void* context;
};

bool PartRowsPhase(Reader& r, const PartTarget& t)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (uint32_t y = 0; y < t.bottom; ++y) {
        png_read_row(r.png, t.row, nullptr);
        if (y >= t.top) t.take(t.context, t.row, y);
    }
    return true;
}

// Phase 3: the rest of the compressed stream and the chunks after it, so that
// surplus data is noticed. False on a libpng error.
bool EndPhase(Reader& r)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_end(r.png, nullptr);
    return true;
}

// How the samples' colours are meant, as libpng reports it: an embedded
// profile, else the sRGB chunk, else gamma and chromaticities. libpng counts
// an sRGB chunk as gamma and chromaticities too (sRGB's), so the order
// matters. Runs after the header is read; these calls raise no libpng error.
void FillColour(const Reader& r, ColourDescription& colour)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_valid(r.png, r.info, PNG_INFO_iCCP) &&
        png_get_iCCP(r.png, r.info, &name, &compression, &profile, &length) && profile && length > 0) {
        colour.icc.assign(profile, profile + length);
        return;
    }
    if (png_get_valid(r.png, r.info, PNG_INFO_sRGB)) {
        colour.declaredSrgb = true;
        return;
    }
    double gamma = 0;
    if (png_get_valid(r.png, r.info, PNG_INFO_gAMA) && png_get_gAMA(r.png, r.info, &gamma) && gamma > 0)
        colour.gamma = gamma;
    std::array<double, 8> c{};
    if (png_get_valid(r.png, r.info, PNG_INFO_cHRM) &&
        png_get_cHRM(r.png, r.info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))
        colour.chromaticities = c;
}

bool SaysExtraData(const char* text)
{
    return std::strstr(text, "xtra compressed data") || std::strstr(text, "oo much image data");
}

} // namespace

bool TPNGGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const auto rest = stream.Rest();
    if (rest.size() < 8 + 8 + 13 || std::memcmp(rest.data(), kSignature, 8) != 0 ||
        std::memcmp(rest.data() + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t* d = rest.data() + 16;
    auto& p = properties_;
    p.width = BE32(d);
    p.height = BE32(d + 4);
    p.bitsPerSample = d[8];
    const uint8_t colorType = d[9];
    p.compressionCode = d[10];
    p.compression = d[10] == 0 ? CompressionType::LZ77 : CompressionType::Unknown;
    p.filterMode = d[11];
    if (d[12]) p.options |= ioInterlaced;
    p.options |= ioBigEndian;
    switch (colorType) {
    case 0: p.colorScheme = ColorScheme::Grey, p.samplesPerPixel = 1; break;
    case 2: p.colorScheme = ColorScheme::RGB, p.samplesPerPixel = 3; break;
    case 3: p.colorScheme = ColorScheme::Indexed, p.samplesPerPixel = 1; break;
    case 4: p.colorScheme = ColorScheme::GreyAlpha, p.samplesPerPixel = 2; break;
    case 6: p.colorScheme = ColorScheme::RGBA, p.samplesPerPixel = 4; break;
    default: return false;
    }
    if (colorType & 4) p.options |= ioHasAlpha;
    p.bitsPerPixel = p.bitsPerSample * p.samplesPerPixel;
    return true;
}

int TPNGGraphic::SetReduction(int denominator)
{
    reduction_ = denominator > 1 ? uint32_t(denominator) : 1;
    return int(reduction_);
}

bool TPNGGraphic::SetRegion(const Rect& region)
{
    region_ = region;
    return true;
}

void TPNGGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    if (!ReadProperties(stream, 0)) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, ShortName()));
    ProgressStart(stage::kPreparing);
    // A part of a picture shown already was checked when it was shown; the
    // walk reads every byte of the file, too much for each piece of a pan.
    if (!region_) CheckChunks(stream, basePosition_);
    budget.CheckDimensions(properties_.width, properties_.height);

    Reader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.ctx, OnPngError, OnPngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) throw std::bad_alloc();
    r.ctx.data = stream.bytes().data() + basePosition_;
    r.ctx.size = stream.size() - basePosition_;

    const bool part = region_.has_value() || reduction_ > 1;
    Layout layout{};
    if (!InfoPhase(r, layout, limits_.maxSide, reduction_ > 1))
        throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, ShortName()));
    FillColour(r, metadata_.colour);
    if (layout.hasGamma && layout.gamma > 0) properties_.fileGamma = layout.gamma;
    if (layout.unit == PNG_RESOLUTION_METER) {
        properties_.xResolution = layout.xPpm * 0.0254;
        properties_.yResolution = layout.yPpm * 0.0254;
    }
    auto fail = [&] {
        bitmap_.Clear();
        if (r.ctx.extraData || SaysExtraData(r.ctx.message))
            throw EGraphicCompression(FormatMessage(msg::kExtraCompressedData, ShortName()));
        throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    };
    auto fillPalette = [&](Bitmap& b) {
        if (layout.format != PixelFormat::Indexed8) return;
        auto& pal = b.palette();
        pal.resize(size_t(layout.paletteCount));
        for (int i = 0; i < layout.paletteCount; ++i)
            pal[size_t(i)] = {layout.palette[i].red, layout.palette[i].green, layout.palette[i].blue,
                              uint8_t(i < layout.transCount ? layout.alphas[i] : 255)};
    };

    // The part asked for, cut at the picture's edges.
    uint32_t top = 0, left = 0, bottom = layout.height, right = layout.width;
    if (region_) {
        left = uint32_t(std::clamp<int64_t>(region_->left, 0, layout.width));
        top = uint32_t(std::clamp<int64_t>(region_->top, 0, layout.height));
        right = uint32_t(std::clamp<int64_t>(region_->right, left, layout.width));
        bottom = uint32_t(std::clamp<int64_t>(region_->bottom, top, layout.height));
    }

    if (layout.rowBytes != size_t(layout.width) * BytesPerPixel(layout.format))
        throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, ShortName()));
    if (part && layout.passes == 1) {
        // Row by row, reduced as it goes: the whole picture is never held.
        bitmap_.Allocate(ReducedLength(right - left, reduction_), ReducedLength(bottom - top, reduction_), layout.format,
                         budget);
        fillPalette(bitmap_);
        if (bitmap_.empty()) return;
        std::vector<uint8_t> row(size_t(budget.Reserve(layout.rowBytes)));
        RowReducer reducer(bitmap_, right - left, reduction_);
        struct Take {
            TPNGGraphic* self;
            RowReducer* reducer;
            size_t offset;
            uint32_t top, bottom;
        } take{this, &reducer, size_t(left) * BytesPerPixel(layout.format), top, bottom};
        PartTarget target{row.data(), top, bottom,
                          [](void* c, const uint8_t* row, uint32_t y) {
                              auto* t = static_cast<Take*>(c);
                              t->reducer->AddRow(row + t->offset);
                              if ((y & 15) == 15) t->self->ProgressRows(stage::kTransfering, y + 1 - t->top, t->bottom - t->top);
                          },
                          &take};
        if (!PartRowsPhase(r, target)) fail();
        reducer.Finish();
        // Read to its end, a picture's surplus data is noticed as for a whole one.
        if (bottom == layout.height && !region_) {
            const bool ended = EndPhase(r);
            if (r.ctx.extraData || (!ended && SaysExtraData(r.ctx.message))) {
                bitmap_.Clear();
                throw EGraphicCompression(FormatMessage(msg::kExtraCompressedData, ShortName()));
            }
        }
        ProgressEnd();
        return;
    }

    // The whole picture (an interlaced one needs every row before any is
    // final), then the part asked for cut and reduced from it.
    Bitmap whole;
    whole.Allocate(layout.width, layout.height, layout.format, budget);
    fillPalette(whole);
    std::vector<uint8_t*> rows(layout.height);
    for (uint32_t y = 0; y < layout.height; ++y) rows[y] = whole.row(y);
    RowTarget target{rows.data(), layout.height, layout.passes,
                     [](void* self, uint64_t done, uint64_t total) {
                         static_cast<TPNGGraphic*>(self)->ProgressRows(stage::kTransfering, done, total);
                     },
                     this};
    if (!RowsPhase(r, target)) fail();
    // Every row is in: a file cut off after its image data (no IEND) still shows.
    const bool ended = EndPhase(r);
    if (r.ctx.extraData || (!ended && SaysExtraData(r.ctx.message))) {
        bitmap_.Clear();
        throw EGraphicCompression(FormatMessage(msg::kExtraCompressedData, ShortName()));
    }
    if (!part) {
        bitmap_ = std::move(whole);
    } else {
        bitmap_.Allocate(ReducedLength(right - left, reduction_), ReducedLength(bottom - top, reduction_), layout.format,
                         budget);
        fillPalette(bitmap_);
        RowReducer reducer(bitmap_, right - left, reduction_);
        const size_t offset = size_t(left) * BytesPerPixel(layout.format);
        for (uint32_t y = top; y < bottom; ++y) reducer.AddRow(whole.row(y) + offset);
        reducer.Finish();
    }
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreatePNGGraphic()
{
    return std::make_unique<TPNGGraphic>();
}

} // namespace telvarin::formats
