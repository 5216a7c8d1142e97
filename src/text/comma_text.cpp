#include "text/comma_text.h"

namespace telvarin::text {
namespace {

bool isBlank(char c) {
    // Every byte from 1 to the space separates entries; UTF-8 lead and
    // continuation bytes are above 0x7F and never count as blanks.
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

} // namespace

std::vector<std::string> splitCommaText(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string entry;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        entry.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;  // closing quote
                    break;
                }
                entry.push_back(text[i++]);
            }
        } else {
            const size_t start = i;
            while (i < n && !isBlank(text[i]) && text[i] != ',' && text[i] != '\0') ++i;
            entry.assign(text.substr(start, i - start));
            if (i < n && text[i] == '\0') ++i;  // a NUL is no separator, but must not stall the loop
        }
        out.push_back(std::move(entry));
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            // A comma that ends the text still separates: an empty entry follows.
            if (i == n) out.emplace_back();
            skipBlanks();
        }
    }
    return out;
}

std::string joinCommaText(const std::vector<std::string>& entries) {
    if (entries.size() == 1 && entries.front().empty()) return "\"\"";
    std::string out;
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::string& e = entries[k];
        bool quote = false;
        for (char c : e) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= ' ' || c == ',' || c == '"') {
                quote = true;
                break;
            }
        }
        if (k > 0) out.push_back(',');
        if (!quote) {
            out += e;
            continue;
        }
        out.push_back('"');
        for (char c : e) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

} // namespace telvarin::text
