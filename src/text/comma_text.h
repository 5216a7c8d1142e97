#pragma once
// Comma text: a list of strings kept in one line of text, as the settings store
// keeps the list of ignored extensions.
//
// Reading: entries are separated by commas and/or blanks (any byte up to and
// including the space). An entry that begins with a double quote runs to the
// matching closing quote, inner quotes written doubled; an unterminated quote
// runs to the end of the text. A comma with nothing before it yields an empty
// entry, and so does a comma that ends the text ("a," is "a" and ""): such an
// entry in the ignored extensions hides every name without an extension.
//
// Writing: entries joined by "," with no blanks; an entry that contains a blank
// or control byte, a comma or a double quote is enclosed in double quotes with
// inner quotes doubled. A list of one empty entry is written as "" (two quotes)
// so that it reads back as one entry.
//
// Bytes are handled as bytes, so UTF-8 text passes through unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace telvarin::text {

std::vector<std::string> splitCommaText(std::string_view text);
std::string joinCommaText(const std::vector<std::string>& entries);

} // namespace telvarin::text
