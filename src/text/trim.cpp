#include "text/trim.h"

namespace telvarin::text {

std::string_view trimBlanksAndControls(std::string_view s) noexcept
{
    while (!s.empty() && isBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace telvarin::text
