#pragma once
// Error kinds of the picture readers and the registry. Every failure of a reader
// is one of these exceptions; its what() is the message shown (or logged) as it
// stands, so the texts below are fixed and must not be reworded.

#include <stdexcept>
#include <string>
#include <string_view>

namespace telvarin::formats {

// Message templates. "%s" is replaced in order by FormatMessage.
namespace msg {
inline constexpr std::string_view kRegisterTwice = "Attempt to register %s twice.";
inline constexpr std::string_view kUnknownExtension = "Unknown picture file extension (.%s)";
inline constexpr std::string_view kInvalidFormat = "Cannot load image. Invalid or unexpected %s image format.";
inline constexpr std::string_view kNotSupported = "Cannot load image. %s not supported for %s files.";
inline constexpr std::string_view kInvalidPalette = "Cannot load image. Palette in %s file is invalid.";
inline constexpr std::string_view kUnknownCriticalChunk =
    "Cannot load PNG image. Unexpected but critical chunk detected.";
inline constexpr std::string_view kCRCError = "Cannot load image. CRC error found in %s file.";
inline constexpr std::string_view kCompressionError = "Cannot load image. Compression error found in %s file.";
inline constexpr std::string_view kExtraCompressedData =
    "Cannot load image. Extra compressed data found in %s file.";
inline constexpr std::string_view kInvalidColorFormat = "Invalid color format in %s file.";
inline constexpr std::string_view kStreamReadError = "Stream read error in %s file.";

// First argument of kNotSupported.
inline constexpr std::string_view kCompressionScheme = "The compression scheme is";
// Ours: the same sentence for a colour layout a reader does not handle.
inline constexpr std::string_view kColorScheme = "The color scheme is";

// Decoders.
inline constexpr std::string_view kLZ77Error = "LZ77 decompression error.";
inline constexpr std::string_view kJPEGEndOfInput = "JPEG decompression error. Unexpected end of input.";
inline constexpr std::string_view kJPEGStripSize = "Improper JPEG strip/tile size.";
inline constexpr std::string_view kJPEGComponentCount = "Improper JPEG component count.";
inline constexpr std::string_view kJPEGDataPrecision = "Improper JPEG data precision.";
inline constexpr std::string_view kJPEGSamplingFactors = "Improper JPEG sampling factors.";

// Colour conversion.
inline constexpr std::string_view kIndexedNotSupported =
    "Conversion between indexed and non-indexed pixel formats is not supported.";
inline constexpr std::string_view kInvalidColorDepth =
    "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
inline constexpr std::string_view kInvalidSampleCount =
    "Sample count per pixel does not correspond to the given color scheme.";
inline constexpr std::string_view kNoConversionMethod = "Color conversion failed. Could not find a proper method.";
inline constexpr std::string_view kInvalidSubsampling = "Subsampling value is invalid. Allowed are 1, 2 and 4.";
inline constexpr std::string_view kVerticalSubsampling =
    "Vertical subsampling value must be <= horizontal subsampling value.";

// Ours: a picture beyond the limits of limits.h.
inline constexpr std::string_view kTooLarge = "Cannot load image. The %s picture is larger than the viewer accepts.";
// Ours: a file larger than the limits of limits.h (read before any reader sees it).
inline constexpr std::string_view kFileTooLarge = "Cannot load image. The file is larger than the viewer accepts.";
// Ours: a file that cannot be opened or read.
inline constexpr std::string_view kCannotReadFile = "Cannot open file %s.";
} // namespace msg

// Replaces each "%s" of templ by the next argument (an argument missing leaves "").
std::string FormatMessage(std::string_view templ, std::string_view a = {}, std::string_view b = {});

// Base of every reader and registry error.
class EGraphicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Unknown extension, data not of the expected format, unsupported variant,
// registration twice, a read past the end of the data.
class EInvalidGraphic : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

// No reader is registered for the extension ("Unknown picture file extension").
class EUnknownExtension : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// The module holding the extension's reader (codecs_module.h) could not be
// loaded: to the user, a format this installation cannot read.
class ECodecsModuleMissing : public EUnknownExtension {
public:
    using EUnknownExtension::EUnknownExtension;
};

// The file cannot be opened or read ("Cannot open file %s.").
class ECannotReadFile : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// The colour converter cannot handle the configured layout.
class EColorConversionError : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

// Damaged compressed data.
class EGraphicCompression : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

// A picture or file beyond the limits of limits.h.
class EPictureTooLarge : public EGraphicError {
public:
    using EGraphicError::EGraphicError;
};

} // namespace telvarin::formats
