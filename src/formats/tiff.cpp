#include "formats/tiff.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <tiffio.h>

#include "formats/errors.h"
#include "formats/reduce.h"

namespace telvarin::formats {

namespace {

// What libtiff reads: bytes in memory, or a file read a piece at a time
// (fd set), so that a large file is never held whole.
struct MemoryFile {
    const uint8_t* data = nullptr;
    int fd = -1;
    uint64_t size = 0;
    uint64_t pos = 0;
    char message[256] = {};
};

extern "C" tmsize_t TiffRead(thandle_t h, void* out, tmsize_t count)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (count <= 0 || f->pos >= f->size) return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), f->size - f->pos);
    if (f->fd >= 0) {
        uint64_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(f->fd, static_cast<uint8_t*>(out) + done, size_t(n - done), off_t(f->pos + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // an error, or the file became shorter: libtiff sees a short read
            done += uint64_t(got);
        }
        f->pos += done;
        return tmsize_t(done);
    }
    std::memcpy(out, f->data + f->pos, size_t(n));
    f->pos += n;
    return tmsize_t(n);
}

extern "C" tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

extern "C" toff_t TiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    const uint64_t to = base + offset; // libtiff seeks only within 64-bit offsets
    f->pos = to;
    return to;
}

extern "C" int TiffClose(thandle_t)
{
    return 0;
}

extern "C" toff_t TiffSize(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->size;
}

extern "C" int TiffMap(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (f->fd >= 0) return 0;  // read piece by piece
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}

extern "C" void TiffUnmap(thandle_t, void*, toff_t) {}

extern "C" int TiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (f->message[0] == 0) {
        int n = std::snprintf(f->message, sizeof f->message, "%s: ", module ? module : "");
        if (n < 0) n = 0;
        if (size_t(n) < sizeof f->message) std::vsnprintf(f->message + n, sizeof f->message - size_t(n), fmt, ap);
    }
    return 1; // handled: nothing goes to standard error
}

extern "C" int TiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct Tiff {
    MemoryFile file;
    TIFF* tif = nullptr;
    ~Tiff()
    {
        if (tif) TIFFClose(tif);
        if (file.fd >= 0) ::close(file.fd);
    }
};

bool LooksLikeTiff(std::span<const uint8_t> b)
{
    if (b.size() < 8) return false;
    const bool ii = b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0;
    const bool mm = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
    return ii || mm;
}

// Opens the picture: from `file` piece by piece when it is named, else from
// the bytes.
bool Open(Tiff& t, std::span<const uint8_t> bytes, const std::string& file, const Limits& limits)
{
    if (!file.empty()) {
        t.file.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (t.file.fd < 0 || ::fstat(t.file.fd, &st) != 0 || !S_ISREG(st.st_mode))
            throw ECannotReadFile(FormatMessage(msg::kCannotReadFile, file));
        t.file.size = uint64_t(st.st_size);
        uint8_t head[8] = {};
        if (::pread(t.file.fd, head, sizeof head, 0) != ssize_t(sizeof head) || !LooksLikeTiff(head)) return false;
    } else {
        if (!LooksLikeTiff(bytes)) return false;
        t.file.data = bytes.data();
        t.file.size = bytes.size();
    }
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(limits.maxAllocation));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffError, &t.file);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffWarning, &t.file);
    // Bytes in memory are mapped: libtiff reads strips and tiles straight
    // from them. (Its unmapped path, for a file read piece by piece, refuses
    // uncompressed tiles smaller than the 1 KiB it reads at least, a 16 x 16
    // RGB tile holding 768 bytes; only large files are read that way.)
    t.tif = TIFFClientOpenExt("picture", "r", &t.file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                              TiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return t.tif != nullptr;
}

bool PhotometricSupported(uint16_t p)
{
    switch (p) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB: return true;
    default: return false;
    }
}

ColorScheme SchemeOf(uint16_t photometric, uint16_t samples)
{
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: return samples >= 2 ? ColorScheme::GreyAlpha : ColorScheme::Grey;
    case PHOTOMETRIC_RGB: return samples >= 4 ? ColorScheme::RGBA : ColorScheme::RGB;
    case PHOTOMETRIC_PALETTE: return ColorScheme::Indexed;
    case PHOTOMETRIC_SEPARATED: return ColorScheme::CMYK;
    case PHOTOMETRIC_YCBCR: return ColorScheme::YCbCr;
    case PHOTOMETRIC_CIELAB: return ColorScheme::CIELab;
    default: return ColorScheme::Unknown;
    }
}

CompressionType CompressionOf(uint32_t code)
{
    switch (code) {
    case COMPRESSION_NONE: return CompressionType::None;
    case COMPRESSION_CCITTRLE: return CompressionType::CCITTRLE;
    case COMPRESSION_CCITTFAX3: return CompressionType::CCITTFax3;
    case COMPRESSION_CCITTFAX4: return CompressionType::CCITTFax4;
    case COMPRESSION_LZW: return CompressionType::LZW;
    case COMPRESSION_OJPEG: return CompressionType::OldJPEG;
    case COMPRESSION_JPEG: return CompressionType::JPEG;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return CompressionType::LZ77;
    case COMPRESSION_CCITTRLEW: return CompressionType::CCITTRLEW;
    case COMPRESSION_PACKBITS: return CompressionType::PackedBits;
    case COMPRESSION_THUNDERSCAN: return CompressionType::ThunderScan;
    default: return CompressionType::Other;
    }
}

[[noreturn]] void ThrowDecodeError(uint32_t compression)
{
    switch (compression) {
    case COMPRESSION_JPEG: throw EGraphicCompression(std::string(msg::kJPEGEndOfInput));
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: throw EGraphicCompression(std::string(msg::kLZ77Error));
    default: throw EGraphicCompression(FormatMessage(msg::kCompressionError, "TIF/TIFF"));
    }
}

} // namespace

bool TiffCompressionSupported(uint32_t code)
{
    switch (code) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_THUNDERSCAN: return true;
    default: return false;
    }
}

namespace {

// The header facts of the first directory.
void FillProperties(TIFF* tif, TImageProperties& p)
{
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG, fill = FILLORDER_MSB2LSB, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);

    p.width = w;
    p.height = h;
    p.bitsPerSample = bits;
    p.samplesPerPixel = samples;
    p.bitsPerPixel = uint32_t(bits) * samples;
    p.compressionCode = compression;
    p.compression = CompressionOf(compression);
    p.photometric = photometric;
    p.planarConfig = planar;
    p.colorScheme = SchemeOf(photometric, samples);
    const double toInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    p.xResolution = xres * toInch;
    p.yResolution = yres * toInch;
    if (fill == FILLORDER_LSB2MSB) p.options |= ioReversed;
    if (photometric == PHOTOMETRIC_MINISWHITE) p.options |= ioMinIsWhite;
    if (TIFFIsBigEndian(tif)) p.options |= ioBigEndian;
    if (TIFFIsTiled(tif)) {
        p.options |= ioTiled;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.tileLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
    }
    if (photometric == PHOTOMETRIC_YCBCR) {
        uint16_t hs = 2, vs = 2;
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &hs, &vs);
        p.ycbcrSubsampling[0] = uint8_t(hs);
        p.ycbcrSubsampling[1] = uint8_t(vs);
        float* coeffs = nullptr;
        if (TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRCOEFFICIENTS, &coeffs) && coeffs)
            std::memcpy(p.ycbcrCoefficients, coeffs, sizeof p.ycbcrCoefficients);
    }
    p.imageCount = TIFFNumberOfDirectories(tif);
}


// libtiff's RGBA interface converts only 8-bit CMYK. 16-bit CMYK (what
// ImageMagick writes for a CMYK picture at depth 16) is read here as samples,
// strips or tiles, chunky or planar, and converted by the colour manager with
// the same ink formula, on the high byte of each sample.
bool IsWideCmyk(const TImageProperties& p)
{
    return p.photometric == PHOTOMETRIC_SEPARATED && p.bitsPerSample == 16 && p.samplesPerPixel >= 4;
}

void DecodeWideCmyk(TIFF* tif, const TImageProperties& p, AllocationBudget& budget, TColorManager& colors,
                    Bitmap& bitmap, const std::function<void(uint32_t done)>& progress)
{
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    if (inkSet != INKSET_CMYK) throw EInvalidGraphic(FormatMessage(msg::kNotSupported, msg::kColorScheme, kTiffShortName));
    const uint32_t w = p.width, h = p.height, spp = p.samplesPerPixel;
    const bool planar = p.planarConfig == PLANARCONFIG_SEPARATE;
    const bool tiled = TIFFIsTiled(tif) != 0;
    if (tiled && (p.tileWidth == 0 || p.tileLength == 0)) ThrowDecodeError(p.compressionCode);
    // Rows are read a strip or a row of tiles at a time into one band: all
    // samples of the picture's width, 2 bytes each; planar files hold one band
    // per ink.
    const uint32_t bandRows = tiled ? p.tileLength : (p.rowsPerStrip == 0 ? h : std::min(p.rowsPerStrip, h));
    const uint32_t perPixel = planar ? 1 : spp;
    const uint64_t rowBytes = CheckedMul(CheckedMul(w, perPixel, kTiffShortName), 2, kTiffShortName);
    const uint32_t planes = planar ? 4 : 1;
    const uint64_t planeBytes = CheckedMul(rowBytes, bandRows, kTiffShortName);
    std::vector<uint8_t> band(size_t(budget.Reserve(planeBytes, planes)));
    std::vector<uint8_t> chunk(size_t(budget.Reserve(uint64_t(tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif)))));
    std::vector<uint8_t> compact(spp > 4 && !planar ? size_t(budget.Reserve(w, 8)) : 0);

    colors.SetSourceColorScheme(ColorScheme::CMYK);
    colors.SetSourceBitsPerSample(16);
    colors.SetSourceSamplesPerPixel(4);
    // libtiff hands samples over in the machine's byte order.
    colors.SetSourceOptions(std::endian::native == std::endian::big ? uint32_t(coNeedByteSwap) : 0u);
    colors.SetTargetColorScheme(ColorScheme::RGBA);

    for (uint32_t y0 = 0; y0 < h; y0 += bandRows) {
        const uint32_t rows = std::min(bandRows, h - y0);
        for (uint32_t plane = 0; plane < planes; ++plane) {
            uint8_t* planeBand = band.data() + size_t(plane) * size_t(planeBytes);
            if (!tiled) {
                const tmsize_t got = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, uint16_t(plane)), chunk.data(),
                                                          tmsize_t(chunk.size()));
                if (got < 0 || uint64_t(got) < rows * rowBytes) ThrowDecodeError(p.compressionCode);
                std::memcpy(planeBand, chunk.data(), size_t(rows * rowBytes));
                continue;
            }
            const uint64_t tileRowBytes = uint64_t(p.tileWidth) * perPixel * 2;
            for (uint32_t x0 = 0; x0 < w; x0 += p.tileWidth) {
                if (TIFFReadTile(tif, chunk.data(), x0, y0, 0, uint16_t(plane)) < 0) ThrowDecodeError(p.compressionCode);
                const uint64_t copy = uint64_t(std::min(p.tileWidth, w - x0)) * perPixel * 2;
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(planeBand + size_t(r * rowBytes) + size_t(x0) * perPixel * 2,
                                chunk.data() + size_t(r * tileRowBytes), size_t(copy));
            }
        }
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* out = bitmap.row(y0 + r);
            const size_t at = size_t(r) * size_t(rowBytes);
            if (planar) {
                const size_t stride = size_t(planeBytes);
                const uint8_t* inks[4] = {band.data() + at, band.data() + stride + at, band.data() + 2 * stride + at,
                                          band.data() + 3 * stride + at};
                colors.ConvertRow(std::span<const uint8_t* const>(inks, 4), out, w);
            } else if (spp > 4) {
                for (uint32_t x = 0; x < w; ++x) std::memcpy(&compact[size_t(x) * 8], &band[at + size_t(x) * spp * 2], 8);
                colors.ConvertRow(compact.data(), out, w);
            } else {
                colors.ConvertRow(band.data() + at, out, w);
            }
        }
        progress(y0 + rows);
    }
}

// The Orientation tag and the embedded ICC profile (tag 34675) of the first
// directory.
void FillMetadata(TIFF* tif, PictureMetadata& m)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation)) m.orientation = OrientationFromTag(orientation);
    uint32_t length = 0;
    const uint8_t* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) && profile && length > 0)
        m.colour.icc.assign(profile, profile + length);
}

} // namespace

bool TTIFFGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    Tiff t;
    if (!Open(t, stream.Rest(), InputFile(), limits_)) return false;
    FillProperties(t.tif, properties_);
    FillMetadata(t.tif, metadata_);
    return true;
}

int TTIFFGraphic::SetReduction(int denominator)
{
    reduction_ = denominator > 1 ? uint32_t(denominator) : 1;
    return int(reduction_);
}

bool TTIFFGraphic::SetRegion(const Rect& region)
{
    region_ = region;
    return true;
}

void TTIFFGraphic::CheckHeader() const
{
    CheckTiffHeader(properties_);
}

void CheckTiffHeader(const TImageProperties& p)
{
    // Our choice of what to read is made here, before libtiff decodes anything,
    // whatever codecs the installed libtiff happens to carry.
    if (!TiffCompressionSupported(p.compressionCode))
        throw EInvalidGraphic(FormatMessage(msg::kNotSupported, msg::kCompressionScheme, kTiffShortName));
    if (!PhotometricSupported(uint16_t(p.photometric)))
        throw EInvalidGraphic(FormatMessage(msg::kNotSupported, msg::kColorScheme, kTiffShortName));
    if (p.compressionCode == COMPRESSION_JPEG) {
        if (p.bitsPerSample != 8) throw EGraphicCompression(std::string(msg::kJPEGDataPrecision));
        const uint32_t expected = p.photometric == PHOTOMETRIC_SEPARATED ? 4
                                  : (p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE)
                                      ? 1
                                      : 3;
        if (p.planarConfig == PLANARCONFIG_CONTIG && p.samplesPerPixel != expected)
            throw EGraphicCompression(std::string(msg::kJPEGComponentCount));
        uint32_t hs = 1, vs = 1;
        if (p.photometric == PHOTOMETRIC_YCBCR) {
            hs = p.ycbcrSubsampling[0];
            vs = p.ycbcrSubsampling[1];
            if ((hs != 1 && hs != 2 && hs != 4) || (vs != 1 && vs != 2 && vs != 4) || vs > hs)
                throw EGraphicCompression(std::string(msg::kJPEGSamplingFactors));
        }
        // Each strip or tile holds whole MCUs (8 x 8 samples times the subsampling).
        if (p.options & ioTiled) {
            if (p.tileWidth == 0 || p.tileLength == 0 || p.tileWidth % (8 * hs) || p.tileLength % (8 * vs))
                throw EGraphicCompression(std::string(msg::kJPEGStripSize));
        } else if (p.rowsPerStrip < p.height && (p.rowsPerStrip == 0 || p.rowsPerStrip % (8 * vs)))
            throw EGraphicCompression(std::string(msg::kJPEGStripSize));
    }
}

namespace {

// libtiff hands back premultiplied colour; the bitmap holds straight alpha.
void Unpremultiply(uint8_t* px, size_t count)
{
    for (size_t i = 0; i < count; ++i, px += 4) {
        const uint32_t a = px[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::min<uint32_t>(255, (px[c] * 255 + a / 2) / a));
    }
}

} // namespace

void TTIFFGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    Tiff t;
    if (!Open(t, stream.Rest(), InputFile(), limits_)) return;
    FillProperties(t.tif, properties_);
    FillMetadata(t.tif, metadata_);
    t.file.message[0] = 0; // complaints about tags while opening are not decoding faults
    const auto& p = properties_;
    CheckHeader();
    budget.CheckDimensions(p.width, p.height);
    ProgressStart(stage::kPreparing);

    if (IsWideCmyk(p)) {
        bitmap_.Allocate(p.width, p.height, PixelFormat::Rgba32, budget);
        if (bitmap_.empty()) return;
        try {
            DecodeWideCmyk(t.tif, p, budget, ColorManager(), bitmap_,
                           [&](uint32_t done) { ProgressRows(stage::kTransfering, done, p.height); });
        } catch (...) {
            bitmap_.Clear();
            throw;
        }
        ProgressEnd();
        return;
    }

    char emsg[1024] = {};
    if (!TIFFRGBAImageOK(t.tif, emsg))
        throw EInvalidGraphic(FormatMessage(msg::kNotSupported, msg::kColorScheme, ShortName()));
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageBegin(&img, t.tif, 1, emsg)) {
        if (t.file.message[0]) ThrowDecodeError(p.compressionCode);
        throw EInvalidGraphic(FormatMessage(msg::kNotSupported, msg::kColorScheme, ShortName()));
    }
    struct Ender {
        TIFFRGBAImage* img;
        ~Ender() { TIFFRGBAImageEnd(img); }
    } ender{&img};
    // The rows as stored: the decode path's orientation step turns them (all
    // eight orientations, libtiff only mirrors), and only when asked to.
    img.req_orientation = img.orientation;

    // The part asked for (the whole picture unless a region was), cut at the
    // picture's edges.
    const uint32_t w = img.width, h = img.height;
    uint32_t left = 0, top = 0, right = w, bottom = h;
    if (region_) {
        left = uint32_t(std::clamp<int64_t>(region_->left, 0, w));
        top = uint32_t(std::clamp<int64_t>(region_->top, 0, h));
        right = uint32_t(std::clamp<int64_t>(region_->right, left, w));
        bottom = uint32_t(std::clamp<int64_t>(region_->bottom, top, h));
    }
    const uint32_t rw = right - left, rh = bottom - top;
    const uint32_t d = reduction_;
    bitmap_.Allocate(ReducedLength(rw, d), ReducedLength(rh, d), PixelFormat::Rgba32, budget);
    if (bitmap_.empty()) return;

    // Bands of rows keep the work (and, reduced, the memory) to a strip or a
    // row of tiles at a time, and let the picture draw as it decodes (libtiff
    // flips nothing: the rows come as stored).
    uint32_t band = std::max<uint32_t>(p.rowsPerStrip ? p.rowsPerStrip : p.tileLength, 16);
    if (band == 0 || band > h) band = h;
    std::vector<uint32_t> scratch;
    if (d > 1) {
        const uint64_t rows = std::min(band, rh);
        scratch.resize(size_t(budget.Reserve(CheckedMul(rw, rows, ShortName()), 4) / 4));
    }
    RowReducer reducer(bitmap_, rw, d);
    auto* raster = reinterpret_cast<uint32_t*>(bitmap_.pixels().data());
    for (uint32_t y = 0; y < rh; y += band) {
        const uint32_t rows = std::min(band, rh - y);
        img.row_offset = int(top + y);
        img.col_offset = int(left);
        uint32_t* out = scratch.empty() ? raster + size_t(y) * rw : scratch.data();
        if (!TIFFRGBAImageGet(&img, out, rw, rows)) {
            bitmap_.Clear();
            ThrowDecodeError(p.compressionCode);
        }
        if (img.alpha) Unpremultiply(reinterpret_cast<uint8_t*>(out), size_t(rw) * rows);
        // Reduced: straight to the reducer, a band at a time.
        if (!scratch.empty())
            for (uint32_t r = 0; r < rows; ++r) reducer.AddRow(reinterpret_cast<const uint8_t*>(out + size_t(r) * rw));
        ProgressRows(stage::kTransfering, y + rows, rh);
    }
    reducer.Finish();
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreateTIFFGraphic()
{
    return std::make_unique<TTIFFGraphic>();
}

} // namespace telvarin::formats
