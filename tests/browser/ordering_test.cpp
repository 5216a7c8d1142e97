#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "browser/ordering.h"

namespace telvarin::browser {
namespace {

TEST(Ordering, NameValue)
{
    struct Case {
        const char* name;
        std::string cp1252;
        double value;
    };
    const Case cases[] = {
        {"digit name", "1.jpg", 12541},
        {"second digit name", "2.jpg", 12796},
        {"two digits", "10.jpg", 12543},
        {"small letters fold to capitals", "ab.jpg", 65 * 255 + 66},
        {"one letter gets a zero", "a", 65 * 255 + '0'},
        {"empty name is two zeros", "", '0' * 255 + '0'},
        {"accented letter keeps its code", "\xE9x", 0xE9 * 255 + 'X'},
        {"top byte", "\xFF\xFF", 255 * 255 + 255},
    };
    for (const Case& c : cases) EXPECT_EQ(NameValue(c.cp1252), c.value) << c.name;
}

TEST(Ordering, NumericKey)
{
    struct Case {
        const char* name;
        const char* input;
        const char* key;
    };
    const Case cases[] = {
        {"short number padded", "IMG_7.JPG", "000000000000007"},
        {"leading zeros kept", "IMG_007.JPG", "000000000000007"},
        {"digit runs joined before the dot", "IMG_2015_0001.JPG", "000000020150001"},
        {"digits after the dot ignored", "a1.jpg2", "000000000000001"},
        {"no digits", "abc.jpg", "000000000000000"},
        {"no dot", "x12y3", "000000000000123"},
        {"longer than fifteen unchanged", "12345678901234567.jpg", "12345678901234567"},
        {"non-ASCII bytes skipped", "\xC3\xA9" "5.jpg", "000000000000005"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumericKey(c.input), c.key) << c.name;
}

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Ordering, CompareText)
{
    struct Case {
        const char* name;
        std::string x, y;
        int expected;  // exact difference, or its sign when `signOnly`
        bool signOnly;
    };
    const Case cases[] = {
        {"case of a to z ignored", "abc", "ABC", 0, false},
        {"byte difference", "a", "c", 'A' - 'C', false},
        {"prefix comes first", "ab", "abc", -1, true},
        {"longer comes after", "abc", "ab", 1, true},
        {"underscore after letters", "_a", "Z", '_' - 'Z', false},
        {"bracket after letters even folded", "[", "z", '[' - 'Z', false},
        {"digits before letters", "9", "a", '9' - 'A', false},
        {"accented letters keep their case", "\xE9", "\xC9", 0xE9 - 0xC9, false},
        {"high bytes unsigned", "\x80", "z", 0x80 - 'Z', false},
        {"empty strings equal", "", "", 0, false},
    };
    for (const Case& c : cases) {
        const int r = CompareText(c.x, c.y);
        const int folded = CompareFolded(FoldForCompare(c.x), FoldForCompare(c.y));
        if (c.signOnly) {
            EXPECT_EQ(sign(r), c.expected) << c.name;
            EXPECT_EQ(sign(folded), c.expected) << c.name;
        } else {
            EXPECT_EQ(r, c.expected) << c.name;
            EXPECT_EQ(folded, c.expected) << c.name;
        }
    }
}

struct Named {
    EntryKind kind;
    std::string caption;
};

std::vector<std::string> sorted(std::vector<Named> entries, bool numericFiles)
{
    struct Keyed {
        Named n;
        std::string folded, key;
    };
    std::vector<Keyed> keyed;
    for (const Named& n : entries) keyed.push_back({n, FoldForCompare(n.caption), NumericKey(n.caption)});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return CompareEntries({a.n.kind, a.folded, a.key}, {b.n.kind, b.folded, b.key}, numericFiles) < 0;
    });
    std::vector<std::string> out;
    for (const Keyed& k : keyed) out.push_back(k.n.caption);
    return out;
}

struct SortCase {
    const char* name;
    std::vector<Named> entries;
    bool numericFiles;
    std::vector<std::string> expected;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class CompareEntriesTest : public testing::TestWithParam<SortCase> {};

TEST_P(CompareEntriesTest, SortsAsTheRuleSays)
{
    EXPECT_EQ(sorted(GetParam().entries, GetParam().numericFiles), GetParam().expected);
}

constexpr EntryKind F = EntryKind::File;
constexpr EntryKind D = EntryKind::Folder;

INSTANTIATE_TEST_SUITE_P(
    Ordering, CompareEntriesTest,
    testing::Values(
        SortCase{"numeric series", {{F, "10.jpg"}, {F, "2.jpg"}, {F, "1.jpg"}}, true, {"1.jpg", "2.jpg", "10.jpg"}},
        SortCase{"alphabetical series", {{F, "10.jpg"}, {F, "2.jpg"}, {F, "1.jpg"}}, false, {"1.jpg", "10.jpg", "2.jpg"}},
        SortCase{"equal keys broken alphabetically", {{F, "IMG_7.JPG"}, {F, "IMG_007.JPG"}}, true, {"IMG_007.JPG", "IMG_7.JPG"}},
        SortCase{"same digits before the dot", {{F, "a1.png"}, {F, "a1.jpg"}}, true, {"a1.jpg", "a1.png"}},
        SortCase{"long key compared as text", {{F, "5.jpg"}, {F, "0000000000000009.jpg"}}, true, {"0000000000000009.jpg", "5.jpg"}},
        SortCase{"folders first and never numeric", {{F, "1.jpg"}, {D, "9"}, {D, "10"}}, true, {"10", "9", "1.jpg"}},
        SortCase{"underscore after letters", {{F, "_x.jpg"}, {F, "z.jpg"}, {F, "A.jpg"}}, false, {"A.jpg", "z.jpg", "_x.jpg"}}),
    [](const testing::TestParamInfo<SortCase>& i) {
        std::string n = i.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

struct NextCase {
    const char* name;
    std::vector<FolderEntryName> entries;
    std::string_view current;
    bool smartOrder;
    std::optional<std::string> expected;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class NextFileByNameTest : public testing::TestWithParam<NextCase> {};

// The guess must name the file the listing puts next, whatever order the
// folder returns its entries in.
TEST_P(NextFileByNameTest, NamesTheFileTheListShowsNext)
{
    EXPECT_EQ(NextFileByName(GetParam().entries, GetParam().current, GetParam().smartOrder), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ordering, NextFileByNameTest,
    testing::Values(
        NextCase{"alphabetical, case folded", {{"c.jpg"}, {"B.jpg"}, {"a.jpg"}}, "a.jpg", false, "B.jpg"},
        NextCase{"numbered series with smart order", {{"p10.jpg"}, {"p9.jpg"}, {"p100.jpg"}}, "p9.jpg", true, "p10.jpg"},
        NextCase{"the same series without it", {{"p10.jpg"}, {"p9.jpg"}, {"p100.jpg"}}, "p10.jpg", false, "p100.jpg"},
        NextCase{"scattered names stay alphabetical", {{"a2.jpg"}, {"z1.jpg"}, {"m3.jpg"}}, "z1.jpg", true, std::nullopt},
        NextCase{"hidden files and folders skipped",
                 {{"b.jpg"}, {".b0.jpg"}, {"b1", true}, {"b2.jpg"}}, "b.jpg", false, "b2.jpg"},
        NextCase{"the last file has none", {{"a.jpg"}, {"b.jpg"}}, "b.jpg", false, std::nullopt},
        NextCase{"a name not in the folder has none", {{"a.jpg"}, {"b.jpg"}}, "x.jpg", false, std::nullopt},
        NextCase{"accented names in their code page's order",
                 {{"\xc3\xa9t\xc3\xa9.jpg"}, {"zoo.jpg"}, {"ete.jpg"}}, "zoo.jpg", false, "\xc3\xa9t\xc3\xa9.jpg"}),
    [](const testing::TestParamInfo<NextCase>& i) {
        std::string n = i.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Ordering, Scatter)
{
    auto values = [](std::vector<std::string> names) {
        std::vector<double> v;
        for (const std::string& n : names) v.push_back(NameValue(n));
        return v;
    };
    struct Case {
        const char* name;
        std::vector<double> values;
        long double deviation;
        bool alphabetical;
    };
    const Case cases[] = {
        {"numbered names", values({"1.jpg", "2.jpg", "10.jpg"}), 146.65L, false},
        {"scattered letters", values({"a1.jpg", "m2.jpg", "z3.jpg"}), 3189.35L, true},
        {"A and H are a series", values({"A.jpg", "H.jpg"}), 1262.2L, false},
        {"A and I are not", values({"A.jpg", "I.jpg"}), 1442.5L, true},
        {"one file", values({"x.jpg"}), 0, false},
        {"no file", {}, 0, false},
        {"exactly the limit is a series", {10000, 11300, 12600}, 1300, false},
        {"just over the limit", {10000, 11300, 12601}, 1300.50L, true},
    };
    for (const Case& c : cases) {
        const Scatter s = ComputeScatter(c.values);
        EXPECT_NEAR(static_cast<double>(s.nameDeviation), static_cast<double>(c.deviation), 0.05) << c.name;
        EXPECT_EQ(s.alphabeticalByDeviation, c.alphabetical) << c.name;
    }
    EXPECT_EQ(ComputeScatter(std::vector<double>{10000, 11300, 12600}).nameDeviation, 1300.0L);
}

TEST(Ordering, ScatterOfManyEqualNamesIsExactlyZero)
{
    // The floating form of the sums cancels badly here and can go negative
    // under the root.
    const std::vector<double> same(300000, NameValue("\xFF\xFF"));
    const Scatter s = ComputeScatter(same);
    EXPECT_EQ(s.nameDeviation, 0.0L);
    EXPECT_FALSE(s.alphabeticalByDeviation);
}

} // namespace
} // namespace telvarin::browser
