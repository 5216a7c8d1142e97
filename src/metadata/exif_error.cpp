#include "metadata/exif_error.h"

namespace telvarin::metadata {

const char* ExifErrorText(ExifErrorKind kind)
{
    switch (kind) {
    case ExifErrorKind::NotExif: return "Not an EXIF file";
    case ExifErrorKind::IncorrectHeader: return "Incorrect Exif header";
    case ExifErrorKind::InvalidAlignment: return "Invalid Exif alignment marker";
    case ExifErrorKind::IllegallySizedDirectory: return "Illegally sized directory";
    case ExifErrorKind::IllegalConstruction: return "Illegal Exif construction";
    case ExifErrorKind::NotAnInteger: return "Not a valid integer value";
    case ExifErrorKind::NotAJpeg: return "Not a JPEG file";
    }
    return "";
}

ExifError::ExifError(ExifErrorKind kind) : std::runtime_error(ExifErrorText(kind)), kind_(kind) {}

ExifError::ExifError(ExifErrorKind kind, const std::string& detail)
    : std::runtime_error(std::string(ExifErrorText(kind)) + ": " + detail), kind_(kind)
{
}

} // namespace telvarin::metadata
