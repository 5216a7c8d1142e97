#pragma once
// The order of the file list: folders first, alphabetically, then files, either
// alphabetically or by the number their digits spell when the folder's file names
// look like a numbered series, or (a choice of the user's) by the date each
// photo was taken. Plain C++ (no Qt): the list model, navigation and
// the benchmarks all share these rules.
//
// Text arguments marked "Windows-1252" are the bytes of a name in that code page
// (telvarin::text::toCp1252): the rules are defined on those byte values, so an
// accented letter sorts by its Windows-1252 code, not by its UTF-8 bytes.
// Thread: every function here is pure and may be called from any thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telvarin::browser {

// What a row of the list is; the numbers are the values stored with the row.
enum class EntryKind : int { Folder = 1, File = 2 };

// The scatter above which a folder's files are ordered alphabetically even with
// smart ordering on. Exactly this value still counts as a numbered series.
inline constexpr long double kAlphabeticalDeviationLimit = 1300.0L;

// Length to which NumericKey pads its digit string with leading zeros.
inline constexpr std::size_t kNumericKeyWidth = 15;

// The value of a file name for the scatter: (first byte) * 255 + (second byte)
// of the name with a to z in capitals and "00" appended, so that a one-letter
// name still has two bytes. The multiplier is 255, not 256. An integer in value.
// `cp1252Name`: Windows-1252 bytes (only the first two matter).
double NameValue(std::string_view cp1252Name);

// The digits of `name` before its first ".", joined, padded on the left with "0"
// to kNumericKeyWidth digits; a longer digit run is kept whole. Only the bytes
// '0' to '9' and '.' matter, so UTF-8 and Windows-1252 give the same key.
std::string NumericKey(std::string_view name);

// Folds a to z to capitals and nothing else (accented letters keep their case).
std::string FoldForCompare(std::string_view cp1252);

// Byte-wise comparison after folding a to z to capitals: the difference of the
// first two differing byte values (as unsigned), else the shorter string first
// (negative), else 0. Negative: x comes first.
int CompareText(std::string_view x, std::string_view y);

// Same result as CompareText for texts already passed through FoldForCompare;
// the sort keys of the list are stored folded so that sorting does no folding.
// Inline: sorting a large folder makes millions of these comparisons.
inline int CompareFolded(std::string_view xFolded, std::string_view yFolded);

// What the entry comparison needs of a row.
struct OrderingKey {
    EntryKind kind = EntryKind::File;
    std::string_view folded;      // FoldForCompare(Windows-1252 caption)
    std::string_view numericKey;  // NumericKey(caption); read only when numeric
    std::int64_t dateTaken = 0;   // metadata::DateKey (YYYYMMDDhhmmss); read only in date order
};

// How the files of the list are ordered (folders always alphabetically).
enum class FileOrder {
    Alphabetical,
    Numeric,    // by the digits of the name (smart ordering of a numbered series)
    DateTaken,  // by the date the photo was taken, then alphabetically
};

// True when files are ordered by their digits: smart ordering is on and the
// folder's scatter did not exceed the limit.
constexpr bool NumericFileOrder(bool smartOrder, bool alphabeticalByDeviation) {
    return smartOrder && !alphabeticalByDeviation;
}

// The order of a folder's files: by date when chosen, else as smart ordering
// and the scatter decide.
constexpr FileOrder FileOrderFor(bool dateOrder, bool smartOrder, bool alphabeticalByDeviation) {
    if (dateOrder) return FileOrder::DateTaken;
    return NumericFileOrder(smartOrder, alphabeticalByDeviation) ? FileOrder::Numeric : FileOrder::Alphabetical;
}

// The order of the list: folders before files; folders by CompareText of their
// captions; files by CompareText of their numeric keys in numeric order, by
// their dates taken (older first) in date order, ties (and every file in
// alphabetical order) by CompareText of their captions.
// Negative: a comes first; 0: the rule does not tell them apart.
inline int CompareEntries(const OrderingKey& a, const OrderingKey& b, FileOrder order);
inline int CompareEntries(const OrderingKey& a, const OrderingKey& b, bool numericFiles) {
    return CompareEntries(a, b, numericFiles ? FileOrder::Numeric : FileOrder::Alphabetical);
}

// The scatter of a folder's name values: the sample standard deviation.
struct Scatter {
    long double nameDeviation = 0;       // 0 when fewer than two values
    bool alphabeticalByDeviation = false;  // nameDeviation > kAlphabeticalDeviationLimit
};

// Sample standard deviation sqrt((Σx² − (Σx)²/n) / (n − 1)) of integer-valued
// name values (as NameValue returns). The sums are taken exactly in integers,
// so a folder of identical first letters gives exactly 0, never a tiny negative
// under the root; the rest is computed in long double.
Scatter ComputeScatter(std::span<const double> nameValues);

// One entry of a folder as the file system names it (its bytes as stored).
struct FolderEntryName {
    std::string name;
    bool isFolder = false;
};

// The file the list of `entries` would show right after the file `current`,
// in name order (alphabetical, or a numbered series when smartOrder is on and
// the folder's scatter allows it), names beginning with "." left out as the
// listing leaves them out; nothing when `current` is not among the files or
// is the last. Made before the list exists, to read the next picture ahead
// while the window is being built, it knows nothing of the extensions the
// user hides: a guess, which the listing then confirms or drops.
std::optional<std::string> NextFileByName(std::span<const FolderEntryName> entries, std::string_view current,
                                          bool smartOrder);

// ---- inline definitions ----

inline int CompareFolded(std::string_view x, std::string_view y)
{
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    std::size_t i = 0;
    // Eight bytes at a time; the first differing byte of a word is its lowest
    // differing byte, as the words are loaded little-endian.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, x.data() + i, 8);
        std::memcpy(&b, y.data() + i, 8);
        if (a != b) {
            static_assert(std::endian::native == std::endian::little);
            const int shift = std::countr_zero(a ^ b) & ~7;
            return static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        }
    }
    for (; i < n; ++i) {
        if (x[i] != y[i])
            return static_cast<int>(static_cast<unsigned char>(x[i])) -
                   static_cast<int>(static_cast<unsigned char>(y[i]));
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

inline int CompareEntries(const OrderingKey& a, const OrderingKey& b, FileOrder order)
{
    const bool aFolder = a.kind == EntryKind::Folder;
    const bool bFolder = b.kind == EntryKind::Folder;
    if (aFolder != bFolder) return aFolder ? -1 : 1;
    if (!aFolder && order == FileOrder::DateTaken && a.dateTaken != b.dateTaken)
        return a.dateTaken < b.dateTaken ? -1 : 1;
    if (!aFolder && order == FileOrder::Numeric) {
        // Numeric keys hold only digits, which folding leaves alone.
        const int r = CompareFolded(a.numericKey, b.numericKey);
        if (r != 0) return r;
    }
    return CompareFolded(a.folded, b.folded);
}

} // namespace telvarin::browser
