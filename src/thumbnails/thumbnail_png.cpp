#include "thumbnails/thumbnail_png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace telvarin::thumbnails {
namespace {

// libpng reports errors by a long jump back into the function that set it
// up; these functions hold only plain data and libpng's own structures across
// that jump, so nothing needs unwinding.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void noFlush(png_structp) {}

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->bytes.size() - r->at) png_error(png, "truncated");
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
}

void collectTexts(png_structp png, png_infop info, PngTexts& texts)
{
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; ++i) {
        const std::string key = text[i].key ? text[i].key : "";
        const std::size_t length =
            text[i].compression == PNG_ITXT_COMPRESSION_NONE || text[i].compression == PNG_ITXT_COMPRESSION_zTXt
                ? text[i].itxt_length
                : text[i].text_length;
        std::string value = text[i].text ? std::string(text[i].text, length) : std::string();
        bool seen = false;
        for (auto& [k, v] : texts)
            if (k == key) seen = true;
        if (!seen) texts.emplace_back(key, std::move(value));
    }
}

// The jumps land in these two functions, which hold no object of their own
// that needs a destructor: what they fill belongs to their callers.
bool writePng(png_structp png, png_infop info, const QImage* image, bool alpha, std::vector<png_text>* records,
              QByteArray* out)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()), static_cast<png_uint_32>(image->height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!records->empty()) png_set_text(png, info, records->data(), static_cast<int>(records->size()));
    png_write_info(png, info);
    for (int y = 0; y < image->height(); ++y) png_write_row(png, image->constScanLine(y));
    png_write_end(png, info);
    return true;
}

bool readPng(png_structp png, png_infop info, png_infop end, Reader* reader, EntryPng* entry, int maxSide,
             bool pixels)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    collectTexts(png, info, entry->texts);
    if (!pixels) return true;
    // Whatever the stored kind, 8-bit RGBA comes out.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    entry->image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    if (entry->image.isNull() || png_get_rowbytes(png, info) != png_size_t(width) * 4) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, entry->image.scanLine(static_cast<int>(y)), nullptr);
    png_read_end(png, end);
    collectTexts(png, end, entry->texts);
    return true;
}

} // namespace

std::optional<std::string> EntryPng::text(const std::string& key) const
{
    for (const auto& [k, v] : texts)
        if (k == key) return v;
    return std::nullopt;
}

QByteArray EncodeEntryPng(const QImage& source, const PngTexts& texts)
{
    if (source.isNull()) return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The text records point into `texts`, which outlives the write.
    std::vector<png_text> records(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        png_text& t = records[i];
        std::memset(&t, 0, sizeof t);
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(texts[i].first.c_str());
        t.text = const_cast<char*>(texts[i].second.c_str());
        t.text_length = texts[i].second.size();
    }
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    const bool written = info && writePng(png, info, &image, alpha, &records, &out);
    png_destroy_write_struct(&png, &info);
    return written ? out : QByteArray();
}

std::optional<EntryPng> DecodeEntryPng(std::span<const std::uint8_t> bytes, int maxSide, bool pixels)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    EntryPng entry;
    Reader reader{bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    const bool read = info && end && readPng(png, info, end, &reader, &entry, maxSide, pixels);
    png_destroy_read_struct(&png, &info, &end);
    if (!read) return std::nullopt;
    return entry;
}

} // namespace telvarin::thumbnails
