#include "formats/heif_reader.h"
#include "formats/orientation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <libheif/heif.h>

#include "formats/errors.h"
#include "formats/exif_block.h"
#include "formats/reader_support.h"

namespace telvarin::formats {

namespace {

constexpr const char* kName = "HEIC/HEIF";

[[noreturn]] void Fail(const heif_error& e)
{
    if (e.subcode == heif_suberror_End_of_data) support::failReadError(kName);
    if (e.subcode == heif_suberror_Security_limit_exceeded || e.code == heif_error_Memory_allocation_error)
        throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    switch (e.code) {
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype: support::failUnsupported(msg::kCompressionScheme, kName);
    case heif_error_Decoder_plugin_error: support::failCompression(FormatMessage(msg::kCompressionError, kName));
    default: support::failInvalid(kName);
    }
}

// The context and the primary picture's handle of one file.
struct Heif {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~Heif()
    {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
};

// Opens the file's primary picture; false for data that is not HEIF.
bool Open(Heif& h, std::span<const uint8_t> bytes, const Limits& limits)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return false;
    if (heif_check_filetype(bytes.data(), int(std::min<size_t>(bytes.size(), 1 << 20))) == heif_filetype_no) return false;
    h.context = heif_context_alloc();
    if (!h.context) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    heif_context_set_maximum_image_size_limit(h.context, int(std::min<uint32_t>(limits.maxSide, 1u << 30)));
    heif_error e = heif_context_read_from_memory_without_copy(h.context, bytes.data(), bytes.size(), nullptr);
    if (e.code != heif_error_Ok) Fail(e);
    e = heif_context_get_primary_image_handle(h.context, &h.handle);
    if (e.code != heif_error_Ok) Fail(e);
    return true;
}

void FillFrom(const heif_image_handle* handle, TImageProperties& p, PictureMetadata& m)
{
    // The sizes after the transformations, as the pixels come out.
    p.width = uint32_t(std::max(0, heif_image_handle_get_width(handle)));
    p.height = uint32_t(std::max(0, heif_image_handle_get_height(handle)));
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    p.bitsPerSample = uint32_t(std::max(0, heif_image_handle_get_luma_bits_per_pixel(handle)));
    p.samplesPerPixel = alpha ? 4 : 3;
    p.bitsPerPixel = p.bitsPerSample * p.samplesPerPixel;
    p.colorScheme = alpha ? ColorScheme::RGBA : ColorScheme::RGB;
    p.compression = CompressionType::Other;
    if (alpha) p.options |= ioHasAlpha;

    m.orientationApplied = true;
    heif_item_id exifId = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &exifId, 1) == 1) {
        const size_t size = heif_image_handle_get_metadata_size(handle, exifId);
        // Limited to what an EXIF block can address in practice.
        if (size > 0 && size <= (size_t(64) << 20)) {
            std::vector<uint8_t> payload(size);
            if (heif_image_handle_get_metadata(handle, exifId, payload.data()).code == heif_error_Ok)
                m.exif = ExifBlockOf(payload);
        }
    }
    // The Orientation tag is kept for the record; libheif has turned the pixels by the boxes.
    if (auto o = ExifOrientation(m.exif)) m.orientation = *o;

    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size <= (size_t(64) << 20)) {
            m.colour.icc.resize(size);
            if (heif_image_handle_get_raw_color_profile(handle, m.colour.icc.data()).code != heif_error_Ok)
                m.colour.icc.clear();
        }
    }
    if (!m.colour.icc.empty()) return;
    heif_color_profile_nclx* nclx = nullptr;
    const bool read = heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok;
    // libheif hands the profile over even when it refuses its values (an
    // unknown primaries code, say): it is ours to free either way.
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owned(
        nclx, heif_nclx_color_profile_free);
    if (!read || !nclx) return;
    ColourDescription::Cicp cicp;
    cicp.primaries = uint16_t(nclx->color_primaries);
    cicp.transfer = uint16_t(nclx->transfer_characteristics);
    cicp.matrix = uint16_t(nclx->matrix_coefficients);
    cicp.fullRange = nclx->full_range_flag != 0;
    if (cicp.Specified()) m.colour.cicp = cicp;
}

struct DecodingOptions {
    heif_decoding_options* o = heif_decoding_options_alloc();
    ~DecodingOptions() { heif_decoding_options_free(o); }
};

} // namespace

bool THEIFGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    Heif h;
    if (!Open(h, stream.Rest(), limits_)) return false;
    FillFrom(h.handle, properties_, metadata_);
    return true;
}

void THEIFGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    ResetProperties();
    Heif h;
    if (!Open(h, stream.Rest(), limits_)) support::failInvalid(kName);
    FillFrom(h.handle, properties_, metadata_);
    const uint32_t width = properties_.width, height = properties_.height;
    budget.CheckDimensions(width, height);
    if (width == 0 || height == 0) support::failInvalid(kName);
    const bool alpha = (properties_.options & ioHasAlpha) != 0;
    const uint64_t bytesPerPixel = alpha ? 4 : 3;
    // libheif's planes (up to 16 bits a sample, alpha) and its interleaved
    // picture, before ours.
    budget.Reserve(CheckedMul(uint64_t(width) * height, 2 * 4, kName));
    budget.Reserve(CheckedMul(uint64_t(width) * height, bytesPerPixel, kName));
    ProgressStart(stage::kPreparing);

    DecodingOptions options;
    if (!options.o) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, kName));
    options.o->convert_hdr_to_8bit = 1;
    const heif_error e = heif_decode_image(h.handle, &h.image, heif_colorspace_RGB,
                                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                           options.o);
    if (e.code != heif_error_Ok) Fail(e);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(h.image, heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(h.image, heif_channel_interleaved) != int(width) ||
        heif_image_get_height(h.image, heif_channel_interleaved) != int(height) ||
        heif_image_get_bits_per_pixel_range(h.image, heif_channel_interleaved) != 8 ||
        size_t(stride) < width * bytesPerPixel)
        support::failInvalid(kName);
    // The picture is copied out so that libheif's buffer can go at once.
    bitmap_.Allocate(width, height, alpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24, budget);
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(bitmap_.row(y), plane + size_t(y) * size_t(stride), rowBytes);
        if ((y & 255) == 255) ProgressRows(stage::kTransfering, y + 1, height);
    }
    ProgressRows(stage::kTransfering, height, height);
    ProgressEnd();
}

} // namespace telvarin::formats
