#pragma once
// Error kinds of the EXIF code. Each kind's text is the message the program
// shows or records for it; the reader records most of them in ResultText and
// throws only where a failure must end the current directory or the scan.

#include <stdexcept>
#include <string>

namespace telvarin::metadata {

enum class ExifErrorKind {
    NotExif,                 // "Not an EXIF file"
    IncorrectHeader,         // "Incorrect Exif header"
    InvalidAlignment,        // "Invalid Exif alignment marker"
    IllegallySizedDirectory, // "Illegally sized directory"
    IllegalConstruction,     // "Illegal Exif construction": a read outside the segment
    NotAnInteger,            // a formatter was given text that is not an integer
    NotAJpeg,                // the file to rewrite does not hold a JPEG
};

// The message text of a kind.
const char* ExifErrorText(ExifErrorKind kind);

class ExifError : public std::runtime_error {
public:
    explicit ExifError(ExifErrorKind kind);
    ExifError(ExifErrorKind kind, const std::string& detail);
    ExifErrorKind kind() const noexcept { return kind_; }

private:
    ExifErrorKind kind_;
};

} // namespace telvarin::metadata
