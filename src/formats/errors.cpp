#include "formats/errors.h"

namespace telvarin::formats {

std::string FormatMessage(std::string_view templ, std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(templ.size() + a.size() + b.size());
    const std::string_view args[2] = {a, b};
    int next = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] == 's') {
            if (next < 2) out.append(args[next]);
            ++next;
            ++i;
        } else {
            out.push_back(templ[i]);
        }
    }
    return out;
}

} // namespace telvarin::formats
