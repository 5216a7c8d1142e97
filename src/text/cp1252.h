#pragma once
// Conversion between UTF-8 (the program's text everywhere) and Windows-1252, the
// 8-bit code page in which some bytes of stored formats and computations are
// defined: the cipher key made from a password, the encrypted-file trailer's
// description, name ordering keys, paths sent to other programs.

#include <optional>
#include <string>
#include <string_view>

namespace telvarin::text {

// UTF-8 to Windows-1252. Returns nothing when a character has no Windows-1252
// byte or the input is not valid UTF-8 (used where such text must be refused,
// as for passwords).
std::optional<std::string> toCp1252Strict(std::string_view utf8);

// UTF-8 to Windows-1252; every character without a byte, and every invalid
// UTF-8 sequence, becomes "?".
std::string toCp1252(std::string_view utf8);

// A file name's bytes to Windows-1252: UTF-8 characters as toCp1252 converts
// them, and each byte of an invalid UTF-8 sequence kept as it is (a name that
// is not UTF-8 was most likely written in this code page by another system).
std::string fileNameToCp1252(std::string_view name);

// Windows-1252 to UTF-8. The five bytes that the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as Windows converts them, so that every byte string round-trips.
std::string fromCp1252(std::string_view cp1252);

// Upper-cases a to z only; every other byte is kept. Used where a rule compares
// texts "ignoring the case of a to z".
std::string upperAsciiLetters(std::string_view s);

} // namespace telvarin::text
