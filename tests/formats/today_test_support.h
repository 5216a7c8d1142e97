#pragma once
// What the tests of today's formats share: a private folder, pictures written
// as PNG for the peer tools (cwebp, avifenc, heif-enc, cjxl) to encode, their
// reference decodes read back, small EXIF blocks and JPEG data made in the
// test, and a camera RAW file (DNG) laid out as cameras write them.

#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace telvarin::formats::testing {

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "telvarin-today-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        path_ = templ;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a shell command; its output is kept for the failure message.
inline ::testing::AssertionResult RunTool(const std::string& command)
{
    const std::string full = command + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return ::testing::AssertionFailure() << "cannot run " << command;
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (status != 0) return ::testing::AssertionFailure() << command << " failed (" << status << "):\n" << out;
    return ::testing::AssertionSuccess();
}

// 8-bit R, G, B, A samples, rows top-down.
struct RgbaImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// A picture with detail in every channel: gradients, a diagonal pattern and,
// when asked, an alpha ramp with a fully transparent corner.
inline RgbaImage TestPicture(uint32_t width, uint32_t height, bool alpha)
{
    RgbaImage img{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 255 / std::max(1u, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1u, height - 1));
            p[2] = uint8_t(((x / 4 + y / 4) % 2) ? 200 : 40);
            p[3] = alpha ? uint8_t(x < width / 4 && y < height / 4 ? 0 : 128 + (x * 127 / std::max(1u, width - 1))) : 255;
        }
    return img;
}

// Writes img as PNG: 8 or 16 bits a sample (16: each sample times 257), with
// or without its alpha channel.
inline void WritePng(const std::string& path, const RgbaImage& img, int bits, bool alpha)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width, img.height, bits, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> row(size_t(img.width) * channels * (bits / 8));
    for (uint32_t y = 0; y < img.height; ++y) {
        size_t o = 0;
        for (uint32_t x = 0; x < img.width; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint8_t v = img.at(x, y)[c];
                row[o++] = v;
                if (bits == 16) row[o++] = v; // v * 257, big-endian
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// Reads any PNG as 8-bit RGBA: 16-bit samples rounded to 8 bits as stored
// (no gamma step), grey spread to R, G, B, opaque where there is no alpha.
inline RgbaImage ReadPng(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        throw std::runtime_error("cannot decode " + path);
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    RgbaImage img{png_get_image_width(png, info), png_get_image_height(png, info), {}};
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (uint32_t y = 0; y < img.height; ++y) png_read_row(png, &img.rgba[size_t(y) * img.width * 4], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return img;
}

// A small EXIF block (TIFF structure, big-endian): Make, Model, Orientation in
// IFD0; ExposureTime 1/250, FNumber 5.6, ISO 200 and FocalLength 35 in the
// EXIF directory.
inline std::vector<uint8_t> ExifBlock(uint16_t orientation)
{
    std::vector<uint8_t> b = {'M', 'M', 0, 42, 0, 0, 0, 8};
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
    const std::string make = "Telvarin", model = "Test camera";
    // IFD0 at 8: 4 entries; data after it.
    const uint32_t ifd0 = 8, ifd0Size = 2 + 4 * 12 + 4;
    const uint32_t makeAt = ifd0 + ifd0Size, modelAt = makeAt + uint32_t(make.size() + 1);
    const uint32_t exifIfd = (modelAt + uint32_t(model.size() + 1) + 1) & ~1u;
    u16(4);
    u16(0x010F), u16(2), u32(uint32_t(make.size() + 1)), u32(makeAt);
    u16(0x0110), u16(2), u32(uint32_t(model.size() + 1)), u32(modelAt);
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    u16(0x8769), u16(4), u32(1), u32(exifIfd);
    u32(0);
    for (char c : make) b.push_back(uint8_t(c));
    b.push_back(0);
    for (char c : model) b.push_back(uint8_t(c));
    b.push_back(0);
    while (b.size() < exifIfd) b.push_back(0);
    const uint32_t exifSize = 2 + 4 * 12 + 4, rationals = exifIfd + exifSize;
    u16(4);
    u16(0x829A), u16(5), u32(1), u32(rationals);     // ExposureTime
    u16(0x829D), u16(5), u32(1), u32(rationals + 8); // FNumber
    u16(0x8827), u16(3), u32(1), u16(200), u16(0);   // ISOSpeedRatings
    u16(0x920A), u16(5), u32(1), u32(rationals + 16); // FocalLength
    u32(0);
    u32(1), u32(250);
    u32(56), u32(10);
    u32(35), u32(1);
    return b;
}

// img as baseline JPEG (quality 95), with the EXIF block as APP1 when given.
inline std::vector<uint8_t> EncodeJpeg(const RgbaImage& img, const std::vector<uint8_t>& exif = {})
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = img.width;
    c.image_height = img.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (!exif.empty()) {
        std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), exif.begin(), exif.end());
        jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    }
    std::vector<uint8_t> row(size_t(img.width) * 3);
    for (uint32_t y = 0; y < img.height; ++y) {
        for (uint32_t x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k) row[size_t(x) * 3 + k] = img.at(x, y)[k];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    free(out);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A DNG laid out as cameras write them: IFD0 holds the preview (a JPEG,
// NewSubFileType 1) with Make, Model, Orientation and the EXIF directory;
// its SubIFD holds the raw sensor data (16-bit RGGB Bayer mosaic, NewSubFileType
// 0). The sensor sees a flat field of the given linear R, G, B levels (0..4095).
struct DngLayout {
    uint32_t rawWidth = 64, rawHeight = 48;
    uint16_t levels[3] = {1500, 2500, 1000};
    uint16_t orientation = 1;
    std::vector<uint8_t> previewJpeg;
    uint32_t previewWidth = 0, previewHeight = 0;
};

inline std::vector<uint8_t> WriteDng(const DngLayout& d)
{
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); };
    auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) { put16(v, x & 0xFFFF), put16(v, x >> 16); };
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> data; // the value's bytes (inline when 4 or fewer)
    };
    auto shorts = [&](uint16_t tag, std::vector<uint32_t> v) {
        Entry e{tag, 3, uint32_t(v.size()), {}};
        for (uint32_t x : v) put16(e.data, x);
        return e;
    };
    auto longs = [&](uint16_t tag, std::vector<uint32_t> v) {
        Entry e{tag, 4, uint32_t(v.size()), {}};
        for (uint32_t x : v) put32(e.data, x);
        return e;
    };
    auto ascii = [&](uint16_t tag, const std::string& s) {
        Entry e{tag, 2, uint32_t(s.size() + 1), std::vector<uint8_t>(s.begin(), s.end())};
        e.data.push_back(0);
        return e;
    };
    auto bytes = [&](uint16_t tag, std::vector<uint8_t> v) { return Entry{tag, 1, uint32_t(v.size()), v}; };
    auto srationals = [&](uint16_t tag, std::vector<int32_t> v) {
        Entry e{tag, 10, uint32_t(v.size() / 2), {}};
        for (int32_t x : v) put32(e.data, uint32_t(x));
        return e;
    };
    auto rationals = [&](uint16_t tag, std::vector<uint32_t> v) {
        Entry e{tag, 5, uint32_t(v.size() / 2), {}};
        for (uint32_t x : v) put32(e.data, x);
        return e;
    };
    // Lays out an IFD at the end of b; valueAt receives where each entry's
    // value field is, for offsets that are known only later.
    auto writeIfd = [&](std::vector<Entry> entries, std::vector<size_t>* valueAt) {
        const uint32_t at = uint32_t(b.size());
        uint32_t dataAt = at + 2 + uint32_t(entries.size()) * 12 + 4;
        std::vector<uint8_t> data;
        put16(b, uint32_t(entries.size()));
        for (const Entry& e : entries) {
            put16(b, e.tag), put16(b, e.type), put32(b, e.count);
            if (valueAt) valueAt->push_back(b.size());
            if (e.data.size() <= 4) {
                std::vector<uint8_t> v = e.data;
                v.resize(4, 0);
                b.insert(b.end(), v.begin(), v.end());
            } else {
                put32(b, dataAt + uint32_t(data.size()));
                data.insert(data.end(), e.data.begin(), e.data.end());
                if (data.size() % 2) data.push_back(0);
            }
        }
        put32(b, 0);
        b.insert(b.end(), data.begin(), data.end());
        return at;
    };
    auto patch32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
    };

    // IFD0 (entries in tag order); the offsets of the strip, the SubIFD and the
    // EXIF directory are patched once those are placed.
    std::vector<size_t> at0;
    const uint32_t sensorWidth = d.rawWidth, sensorHeight = d.rawHeight;
    writeIfd({longs(254, {1}), longs(256, {d.previewWidth}), longs(257, {d.previewHeight}), shorts(258, {8, 8, 8}),
              shorts(259, {7}), shorts(262, {6}), ascii(271, "Telvarin"), ascii(272, "Test camera"),
              longs(273, {0}), shorts(274, {d.orientation}), shorts(277, {3}), longs(278, {d.previewHeight}),
              longs(279, {uint32_t(d.previewJpeg.size())}), longs(330, {0}), longs(34665, {0}),
              bytes(50706, {1, 4, 0, 0}), ascii(50708, "Telvarin Test camera")},
             &at0);
    // Index of each patched entry in the list above.
    const size_t stripEntry = 8, subIfdEntry = 13, exifEntry = 14;

    const uint32_t exifAt = uint32_t(b.size());
    writeIfd({rationals(0x829A, {1, 250}), rationals(0x829D, {56, 10}), shorts(0x8827, {200}),
              rationals(0x920A, {35, 1})},
             nullptr);
    patch32(at0[exifEntry], exifAt);

    std::vector<size_t> atRaw;
    const uint32_t rawIfdAt = writeIfd(
        {longs(254, {0}), longs(256, {sensorWidth}), longs(257, {sensorHeight}), shorts(258, {16}), shorts(259, {1}),
         shorts(262, {32803}), longs(273, {0}), shorts(277, {1}), longs(278, {sensorHeight}),
         longs(279, {sensorWidth * sensorHeight * 2}), shorts(33421, {2, 2}), bytes(33422, {0, 1, 1, 2}),
         shorts(50714, {0}), shorts(50717, {4095}),
         srationals(50721, {10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000}),
         rationals(50728, {1, 1, 1, 1, 1, 1})},
        &atRaw);
    patch32(at0[subIfdEntry], rawIfdAt);

    const uint32_t previewAt = uint32_t(b.size());
    b.insert(b.end(), d.previewJpeg.begin(), d.previewJpeg.end());
    if (b.size() % 2) b.push_back(0);
    patch32(at0[stripEntry], previewAt);

    const uint32_t rawAt = uint32_t(b.size());
    for (uint32_t y = 0; y < sensorHeight; ++y)
        for (uint32_t x = 0; x < sensorWidth; ++x) {
            const int colour = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            put16(b, d.levels[colour]);
        }
    patch32(atRaw[6], rawAt);
    return b;
}

} // namespace telvarin::formats::testing
