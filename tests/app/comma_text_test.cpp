#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/comma_text.h"

namespace {

using telvarin::text::joinCommaText;
using telvarin::text::splitCommaText;
using List = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    List entries;
};

TEST(CommaText, Split) {
    const SplitCase cases[] = {
        {"default extension list", ".MP3, .DAT", {".MP3", ".DAT"}},
        {"commas only", "a,b,c", {"a", "b", "c"}},
        {"blanks separate too", "a b\tc", {"a", "b", "c"}},
        {"blanks around commas", "  a ,  b  ", {"a", "b"}},
        {"trailing comma adds an empty entry", ".MP3,.DAT,", {".MP3", ".DAT", ""}},
        {"comma and blanks at the end add nothing", ".MP3, ", {".MP3"}},
        {"leading comma is an empty entry", ",a", {"", "a"}},
        {"two commas give an empty entry", "a,,b", {"a", "", "b"}},
        {"quoted with comma and blank", "\"a, b\",c", {"a, b", "c"}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"unterminated quote runs to the end", "\"abc", {"abc"}},
        {"quote in the middle is kept", "a\"b", {"a\"b"}},
        {"empty text", "", {}},
        {"blanks only", "   ", {}},
        {"utf-8 passes", ".ÑÁ,.ü", {".ÑÁ", ".ü"}},
        {"two quoted empties", "\"\",\"\"", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommaText(c.text), c.entries) << c.name;
}

struct JoinCase {
    const char* name;
    List entries;
    std::string text;
};

TEST(CommaText, JoinAndRoundTrip) {
    const JoinCase cases[] = {
        {"no blanks between entries", {".MP3", ".DAT"}, ".MP3,.DAT"},
        {"blank quotes", {"a b"}, "\"a b\""},
        {"comma quotes", {"a,b", "c"}, "\"a,b\",c"},
        {"quote doubled", {"x\"y"}, "\"x\"\"y\""},
        {"one empty entry", {""}, "\"\""},
        {"empty among others stays empty", {"a", "", "b"}, "a,,b"},
        {"empty at the end is a trailing comma", {".MP3", ".DAT", ""}, ".MP3,.DAT,"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinCommaText(c.entries), c.text) << c.name;
        EXPECT_EQ(splitCommaText(joinCommaText(c.entries)), c.entries) << c.name << " (round trip)";
    }
}

} // namespace
