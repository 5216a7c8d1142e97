#include "formats/jpeg.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/jpeg_scan_index.h"

namespace telvarin::formats {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it
// cannot unwind C++ frames through the library, so it jumps back to the phase
// that called in, which then throws.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr, int)
{
    // Warnings (corrupt data that libjpeg gets past) are not shown.
}

extern "C" void OnJpegOutput(j_common_ptr) {}

// Owns one decompressor. Each phase below that calls libjpeg sets the jump point
// and holds only trivially destructible locals, so a jump skips no destructor.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    JOCTET* icc = nullptr;  // the reassembled ICC profile (malloc), when the header held one
    unsigned int iccLength = 0;

    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnJpegError;
        err.pub.emit_message = OnJpegMessage;
        err.pub.output_message = OnJpegOutput;
    }
    ~Decompressor()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
        std::free(icc);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

bool StartsLikeJpeg(std::span<const uint8_t> b)
{
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

enum class Markers { Skip, Keep };

// Phase 1: create, attach the bytes, read the header; with Markers::Keep also
// the APP1 (EXIF) and APP2 (ICC profile) markers, the profile reassembled from
// its chunks in their numbered order. False on a libjpeg error.
bool ReadHeaderPhase(Decompressor& d, const uint8_t* data, size_t size, uint64_t maxMemory,
                     Markers markers = Markers::Skip)
{
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.mem->max_memory_to_use = long(maxMemory > uint64_t(LONG_MAX) ? LONG_MAX : maxMemory);
    jpeg_mem_src(&d.cinfo, data, (unsigned long)size);
    if (markers == Markers::Keep) {
        jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
    }
    jpeg_read_header(&d.cinfo, TRUE);
    // A profile whose chunks are missing, repeated or numbered wrongly is not
    // used: libjpeg answers false for it.
    if (markers == Markers::Keep && !jpeg_read_icc_profile(&d.cinfo, &d.icc, &d.iccLength)) {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    return true;
}

// What the kept markers say besides the pixels: the first EXIF APP1 (its
// orientation) and the ICC profile.
void FillMetadata(const Decompressor& d, PictureMetadata& m)
{
    for (jpeg_saved_marker_ptr mk = d.cinfo.marker_list; mk; mk = mk->next) {
        if (mk->marker != JPEG_APP0 + 1) continue;
        std::vector<uint8_t> block = ExifBlockOf({mk->data, mk->data_length});
        if (block.empty()) continue;
        if (const auto o = ExifOrientation(block)) m.orientation = *o;
        m.exif = std::move(block);
        break;
    }
    if (d.icc) m.colour.icc.assign(d.icc, d.icc + d.iccLength);
}

// Phase 2: compute the output size for a scale. False on a libjpeg error.
bool CalcOutputPhase(Decompressor& d, int scale, bool cmyk)
{
    if (setjmp(d.err.jump)) return false;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = unsigned(scale);
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

struct RowSink {
    TGraphicExGraphic* self;
    void (*rowsDone)(TGraphicExGraphic*, uint32_t done, uint32_t total);
};

// Phase 3: decode every row into rows[]. For CMYK, rows point at a scratch row and
// convert() turns each scanline into the bitmap. False on a libjpeg error.
bool DecodePhase(Decompressor& d, uint8_t* const* rows, uint32_t height, void (*convert)(void*, uint8_t*, uint32_t),
                 void* convertContext, uint8_t* scratch, const RowSink& sink)
{
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height && d.cinfo.output_scanline < height) {
        const uint32_t y = d.cinfo.output_scanline;
        if (convert) {
            JSAMPROW row = scratch;
            if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
            convert(convertContext, scratch, y);
        } else {
            JSAMPARRAY out = const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPROW*>(rows + y));
            const uint32_t want = std::min<uint32_t>(height - y, 16);
            if (jpeg_read_scanlines(&d.cinfo, out, want) == 0) break;
        }
        sink.rowsDone(sink.self, d.cinfo.output_scanline, height);
    }
    // Rows past a premature end stay as libjpeg left them; finishing would only
    // read trailing markers, which a viewer does not need.
    jpeg_abort_decompress(&d.cinfo);
    return true;
}

// A part of the picture in output pixels (after scaling): its columns, and
// its rows as the rows to skip and the rows to read.
struct Part {
    JDIMENSION left = 0, width = 0;
    JDIMENSION skip = 0, rows = 0;
};

// Phase 3 for a part: libjpeg-turbo decodes only the iMCU columns that hold
// it and skips the rows above it; each row read lands in scratch (as wide as a
// whole output row) and take() gets the part's pixels of it. False on a
// libjpeg error.
bool DecodePartPhase(Decompressor& d, const Part& part, uint32_t components, uint8_t* scratch,
                     void (*take)(void*, const uint8_t* row, uint32_t y), void* context, const RowSink& sink)
{
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    // One iMCU more on every side than the part needs: the smoothing of
    // subsampled colour looks at the neighbouring samples, which a crop or a
    // skip that started right at the part would not have, and the part's
    // pixels then come out exactly as in a whole decode.
    const JDIMENSION mcuWidth = JDIMENSION(d.cinfo.max_h_samp_factor * d.cinfo.min_DCT_scaled_size);
    const JDIMENSION mcuHeight = JDIMENSION(d.cinfo.max_v_samp_factor * d.cinfo.min_DCT_scaled_size);
    JDIMENSION x = part.left > mcuWidth ? part.left - mcuWidth : 0;
    JDIMENSION width = std::min<JDIMENSION>(d.cinfo.output_width, part.left + part.width + mcuWidth) - x;
    // Widened to whole iMCU columns: the part starts `left - x` pixels in.
    if (x > 0 || width < d.cinfo.output_width) jpeg_crop_scanline(&d.cinfo, &x, &width);
    const size_t offset = size_t(part.left - x) * components;
    const JDIMENSION skip = part.skip > mcuHeight ? part.skip - mcuHeight : 0;
    if (skip > 0) jpeg_skip_scanlines(&d.cinfo, skip);
    while (d.cinfo.output_scanline < part.skip) {
        JSAMPROW row = scratch;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
    }
    for (uint32_t y = 0; y < part.rows && d.cinfo.output_scanline < d.cinfo.output_height; ++y) {
        JSAMPROW row = scratch;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
        take(context, scratch + offset, y);
        sink.rowsDone(sink.self, y + 1, part.rows);
    }
    jpeg_abort_decompress(&d.cinfo);
    return true;
}

ColorScheme SchemeOf(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE: return ColorScheme::Grey;
    case JCS_RGB: return ColorScheme::RGB;
    case JCS_YCbCr: return ColorScheme::YCbCr;
    case JCS_CMYK:
    case JCS_YCCK: return ColorScheme::CMYK;
    default: return ColorScheme::Unknown;
    }
}

void FillProperties(const jpeg_decompress_struct& c, TImageProperties& p)
{
    p.width = c.image_width;
    p.height = c.image_height;
    p.bitsPerSample = uint32_t(c.data_precision);
    p.samplesPerPixel = uint32_t(c.num_components);
    p.bitsPerPixel = p.bitsPerSample * p.samplesPerPixel;
    p.colorScheme = SchemeOf(c.jpeg_color_space);
    p.compression = CompressionType::JPEG;
    if (c.progressive_mode) p.options |= ioInterlaced;
    if (c.num_components > 0 && c.comp_info) {
        p.ycbcrSubsampling[0] = uint8_t(c.comp_info[0].h_samp_factor);
        p.ycbcrSubsampling[1] = uint8_t(c.comp_info[0].v_samp_factor);
    }
    if (c.saw_JFIF_marker && c.X_density && c.Y_density) {
        // density_unit 1: dots per inch, 2: dots per centimetre, 0: aspect only.
        const double f = c.density_unit == 1 ? 1.0 : c.density_unit == 2 ? 2.54 : 0.0;
        p.xResolution = c.X_density * f;
        p.yResolution = c.Y_density * f;
    }
}

} // namespace

bool TJPEGGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const auto rest = stream.Rest();
    if (!StartsLikeJpeg(rest)) return false;
    Decompressor d;
    if (!ReadHeaderPhase(d, rest.data(), rest.size(), limits_.maxTotal, Markers::Keep)) return false;
    FillProperties(d.cinfo, properties_);
    FillMetadata(d, metadata_);
    return true;
}

void TJPEGGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    // Decoding from the kept bytes themselves (LoadFromFile) needs no copy.
    const bool fromKept = stream.bytes().data() == compressed_.data() && stream.position() == 0 &&
                          stream.size() == compressed_.size() && !compressed_.empty();
    if (!fromKept) compressed_.clear();
    // The header is read once: the properties and the decode share the decompressor.
    ResetProperties();
    const auto rest = stream.Rest();
    if (!StartsLikeJpeg(rest)) throw EInvalidGraphic(FormatMessage(msg::kInvalidFormat, ShortName()));
    Decompressor d;
    if (!ReadHeaderPhase(d, rest.data(), rest.size(), limits_.maxTotal, Markers::Keep))
        throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    FillProperties(d.cinfo, properties_);
    FillMetadata(d, metadata_);
    budget.CheckDimensions(properties_.width, properties_.height);
    ProgressStart(stage::kPreparing);

    const bool cmyk = properties_.colorScheme == ColorScheme::CMYK;
    // libjpeg writes whole scanlines into the bitmap (or the CMYK scratch row):
    // their width must be exactly what was allocated.
    if (!CalcOutputPhase(d, scale_, cmyk) || d.cinfo.output_components != (cmyk ? 4 : 3))
        throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    // A progressive picture keeps every coefficient (2 bytes each) until the end.
    if (d.cinfo.progressive_mode || d.cinfo.buffered_image)
        budget.Reserve(CheckedMul(CheckedMul(properties_.width, properties_.height, ShortName()),
                                  uint64_t(d.cinfo.num_components) * 2, ShortName()));

    RowSink sink{this, [](TGraphicExGraphic* self, uint32_t done, uint32_t total) {
                     static_cast<TJPEGGraphic*>(self)->ProgressRows(stage::kTransfering, done, total);
                 }};
    if (cmyk) {
        // Adobe's writers store CMYK inverted; libjpeg tells us when it saw their marker.
        colorManager_.SetSourceColorScheme(ColorScheme::CMYK);
        colorManager_.SetSourceBitsPerSample(8);
        colorManager_.SetSourceSamplesPerPixel(4);
        colorManager_.SetSourceOptions(d.cinfo.saw_Adobe_marker ? uint32_t(coInvertedCMYK) : 0u);
        colorManager_.SetTargetColorScheme(ColorScheme::RGB);
        colorManager_.Prepare();
    }

    if (region_) {
        // The part in output pixels: its edges scaled, rounded outwards.
        const uint64_t s = uint64_t(scale_);
        const uint32_t ow = d.cinfo.output_width, oh = d.cinfo.output_height;
        Part part;
        part.left = JDIMENSION(std::min<uint64_t>(ow, uint64_t(std::max<int32_t>(0, region_->left)) / s));
        part.skip = JDIMENSION(std::min<uint64_t>(oh, uint64_t(std::max<int32_t>(0, region_->top)) / s));
        const uint64_t right = std::min<uint64_t>(ow, (uint64_t(std::max<int32_t>(0, region_->right)) + s - 1) / s);
        const uint64_t bottom = std::min<uint64_t>(oh, (uint64_t(std::max<int32_t>(0, region_->bottom)) + s - 1) / s);
        part.width = JDIMENSION(right > part.left ? right - part.left : 0);
        part.rows = JDIMENSION(bottom > part.skip ? bottom - part.skip : 0);
        bitmap_.Allocate(part.width, part.rows, PixelFormat::Rgb24, budget);
        if (bitmap_.empty()) return;
        const uint32_t components = cmyk ? 4 : 3;
        struct Context {
            Bitmap* bmp;
            TColorManager* cm;
            uint32_t width;
            bool cmyk;
        } ctx{&bitmap_, &colorManager_, part.width, cmyk};
        auto take = [](void* c, const uint8_t* row, uint32_t y) {
            auto* k = static_cast<Context*>(c);
            if (k->cmyk) k->cm->ConvertRow(row, k->bmp->row(y), k->width);
            else std::memcpy(k->bmp->row(y), row, size_t(k->width) * 3);
        };
        // With an index, the part comes out of a small excerpt of the data;
        // the excerpt's origin is a multiple of the MCU size, so it scales exactly.
        const std::optional<JpegScanIndex::Excerpt> excerpt = index_ ? index_->Cut(rest, *region_) : std::nullopt;
        bool decoded = false;
        if (excerpt) {
            Decompressor e;
            if (ReadHeaderPhase(e, excerpt->jpeg.data(), excerpt->jpeg.size(), limits_.maxTotal) &&
                CalcOutputPhase(e, scale_, cmyk) && e.cinfo.output_components == int(components)) {
                Part inExcerpt = part;
                inExcerpt.left = JDIMENSION(int64_t(part.left) - excerpt->originX / int64_t(s));
                inExcerpt.skip = JDIMENSION(int64_t(part.skip) - excerpt->originY / int64_t(s));
                std::vector<uint8_t> scratch(size_t(budget.Reserve(e.cinfo.output_width, components)));
                decoded = DecodePartPhase(e, inExcerpt, components, scratch.data(), take, &ctx, sink);
            }
        }
        if (!decoded) {  // no index, or an excerpt libjpeg did not take: the rows above are skipped
            std::vector<uint8_t> scratch(size_t(budget.Reserve(ow, components)));
            decoded = DecodePartPhase(d, part, components, scratch.data(), take, &ctx, sink);
        }
        if (!decoded) {
            bitmap_.Clear();
            throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
        }
        if (!fromKept && !BytesHeldByCaller()) compressed_.assign(rest.begin(), rest.end());
        ProgressEnd();
        return;
    }

    const uint32_t w = d.cinfo.output_width, h = d.cinfo.output_height;
    bitmap_.Allocate(w, h, PixelFormat::Rgb24, budget);
    std::vector<uint8_t*> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = bitmap_.row(y);

    std::vector<uint8_t> scratch;
    struct CmykContext {
        TColorManager* cm;
        Bitmap* bmp;
        uint32_t width;
    } ctx{&colorManager_, &bitmap_, w};
    void (*convert)(void*, uint8_t*, uint32_t) = nullptr;
    if (cmyk) {
        scratch.resize(size_t(budget.Reserve(w, 4)));
        convert = [](void* c, uint8_t* src, uint32_t y) {
            auto* k = static_cast<CmykContext*>(c);
            k->cm->ConvertRow(src, k->bmp->row(y), k->width);
        };
    }
    if (!DecodePhase(d, rows.data(), h, convert, &ctx, scratch.data(), sink)) {
        bitmap_.Clear();
        throw EGraphicCompression(FormatMessage(msg::kCompressionError, ShortName()));
    }
    if (!fromKept && !BytesHeldByCaller()) compressed_.assign(rest.begin(), rest.end());
    ProgressEnd();
}

void TJPEGGraphic::LoadFromFile(const std::string& path)
{
    compressed_ = ReadWholeFile(path, limits_.maxFileSize);
    SetFileName(path);
    try {
        Stream stream(compressed_);
        stream.SetFormatName(ShortName());
        DecodeStream(stream);
    } catch (...) {
        bitmap_.Clear();
        compressed_.clear();
        throw;
    }
}

std::shared_ptr<const SeekIndex> TJPEGGraphic::BuildSeekIndex(std::span<const uint8_t> bytes,
                                                             const std::function<bool()>& cancelled) const
{
    return JpegScanIndex::Build(bytes, cancelled);
}

void TJPEGGraphic::SetSeekIndex(std::shared_ptr<const SeekIndex> index)
{
    index_ = std::dynamic_pointer_cast<const JpegScanIndex>(std::move(index));
}

std::optional<PictureSize> JpegNaturalSize(std::span<const uint8_t> bytes)
{
    if (!StartsLikeJpeg(bytes)) return std::nullopt;
    Decompressor d;
    if (!ReadHeaderPhase(d, bytes.data(), bytes.size(), uint64_t(1) << 26)) return std::nullopt;
    return PictureSize{d.cinfo.image_width, d.cinfo.image_height};
}

std::unique_ptr<TGraphicExGraphic> CreateJPEGGraphic()
{
    return std::make_unique<TJPEGGraphic>();
}

} // namespace telvarin::formats
