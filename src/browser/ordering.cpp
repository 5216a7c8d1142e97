#include "browser/ordering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/cp1252.h"

namespace telvarin::browser {
namespace {

constexpr unsigned char foldByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

} // namespace

double NameValue(std::string_view cp1252Name)
{
    // The two "0" appended to every name only ever matter for the first two
    // positions, so they are supplied here instead of building a new string.
    const auto at = [&](std::size_t i) -> unsigned {
        return i < cp1252Name.size() ? foldByte(static_cast<unsigned char>(cp1252Name[i]))
                                     : static_cast<unsigned>('0');
    };
    return static_cast<double>(at(0) * 255u + at(1));
}

std::string NumericKey(std::string_view name)
{
    std::string digits;
    for (const char c : name) {
        if (c == '.') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.size() < kNumericKeyWidth)
        digits.insert(0, kNumericKeyWidth - digits.size(), '0');
    return digits;
}

std::string FoldForCompare(std::string_view cp1252)
{
    std::string out(cp1252);
    for (char& c : out) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return out;
}

int CompareText(std::string_view x, std::string_view y)
{
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int a = foldByte(static_cast<unsigned char>(x[i]));
        const int b = foldByte(static_cast<unsigned char>(y[i]));
        if (a != b) return a - b;
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

Scatter ComputeScatter(std::span<const double> nameValues)
{
    Scatter s;
    const std::size_t n = nameValues.size();
    if (n < 2) return s;
    // Name values are integers below 65,536, so the sums are exact in 64 and
    // 128 bits; n·Σx² − (Σx)² is then the exact numerator and never negative,
    // where the floating form may cancel to a small negative for large folders.
    __int128 sum = 0;
    __int128 sumSquares = 0;
    for (const double v : nameValues) {
        const auto x = static_cast<__int128>(static_cast<std::int64_t>(v));
        sum += x;
        sumSquares += x * x;
    }
    const __int128 numerator = static_cast<__int128>(n) * sumSquares - sum * sum;
    const long double variance = static_cast<long double>(numerator) /
                                 (static_cast<long double>(n) * static_cast<long double>(n - 1));
    s.nameDeviation = std::sqrt(variance);
    s.alphabeticalByDeviation = s.nameDeviation > kAlphabeticalDeviationLimit;
    return s;
}

std::optional<std::string> NextFileByName(std::span<const FolderEntryName> entries, std::string_view current,
                                          bool smartOrder)
{
    // The keys the listing sorts by, for the files it would show; every file
    // counts in the scatter, shown or not.
    struct File {
        std::string_view name;
        std::string folded, numeric;
    };
    std::vector<File> files;
    std::vector<double> values;
    files.reserve(entries.size());
    values.reserve(entries.size());
    for (const FolderEntryName& e : entries) {
        if (e.isFolder || e.name.empty()) continue;
        const std::string cp1252 = text::fileNameToCp1252(e.name);
        values.push_back(NameValue(cp1252));
        if (e.name.front() != '.') files.push_back({e.name, FoldForCompare(cp1252), NumericKey(e.name)});
    }
    const auto at = std::find_if(files.begin(), files.end(), [&](const File& f) { return f.name == current; });
    if (at == files.end()) return std::nullopt;
    const FileOrder order = FileOrderFor(false, smartOrder, ComputeScatter(values).alphabeticalByDeviation);
    const auto key = [](const File& f) { return OrderingKey{EntryKind::File, f.folded, f.numeric, 0}; };
    // The least file after the current one, ties broken by the bytes of the
    // name as a stable sort of the directory's order cannot be foreseen.
    const auto before = [&](const File& a, const File& b) {
        const int r = CompareEntries(key(a), key(b), order);
        return r != 0 ? r < 0 : a.name < b.name;
    };
    const File* next = nullptr;
    for (const File& f : files)
        if (before(*at, f) && (!next || before(f, *next))) next = &f;
    if (!next) return std::nullopt;
    return std::string(next->name);
}

} // namespace telvarin::browser
