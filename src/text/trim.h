#pragma once
// The trim rule of text fields: leading and trailing blanks and control
// characters (bytes 0x00 to 0x20 and 0x7F) are removed; everything between is
// kept. Works on UTF-8 and on Windows-1252 bytes alike, since both keep these
// bytes for the same characters.

#include <string_view>

namespace telvarin::text {

// True for the bytes the trim rule removes.
constexpr bool isBlankOrControl(char c) noexcept
{
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
}

// s without its leading and trailing blanks and control characters (a view
// into s).
std::string_view trimBlanksAndControls(std::string_view s) noexcept;

} // namespace telvarin::text
