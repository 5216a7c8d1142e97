#include <gtest/gtest.h>

#include "text/cp1252.h"

using namespace telvarin::text;

struct Cp1252Case {
    const char* name;
    std::string utf8;
    std::string bytes;
    friend void PrintTo(const Cp1252Case& c, std::ostream* os) { *os << c.name; }
};

class Cp1252RoundTrip : public ::testing::TestWithParam<Cp1252Case> {};

TEST_P(Cp1252RoundTrip, ConvertsBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ(toCp1252Strict(c.utf8), c.bytes);
    EXPECT_EQ(toCp1252(c.utf8), c.bytes);
    EXPECT_EQ(fromCp1252(c.bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp1252RoundTrip, ::testing::Values(
    Cp1252Case{"ascii", "foto.jpg", "foto.jpg"},
    Cp1252Case{"latin1_range", "Parámetro ñ ü", "Par\xE1metro \xF1 \xFC"},
    Cp1252Case{"euro_and_quotes", "€ “x” …", "\x80 \x93x\x94 \x85"},
    Cp1252Case{"undefined_byte_as_control", "\xC2\x81", "\x81"},
    Cp1252Case{"copyright", "Telvarin©", "Telvarin\xA9"},
    Cp1252Case{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1252, CharacterWithoutByteIsRefusedOrReplaced)
{
    EXPECT_FALSE(toCp1252Strict("日本").has_value());
    EXPECT_EQ(toCp1252("a日b"), "a?b");
}

TEST(Cp1252, InvalidUtf8IsRefusedOrReplaced)
{
    EXPECT_FALSE(toCp1252Strict("a\xFF" "b").has_value());
    EXPECT_EQ(toCp1252("a\xFF" "b"), "a?b");
    EXPECT_EQ(toCp1252("\xE2\x82"), "??");   // truncated sequence
    EXPECT_EQ(toCp1252("\xC0\xAF"), "?");    // overlong form of "/"
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(toCp1252Strict(fromCp1252(all)), all);
}

TEST(Cp1252, UpperCasesOnlyAsciiLetters)
{
    EXPECT_EQ(upperAsciiLetters("c:/fotos/año.jpg"), "C:/FOTOS/AñO.JPG");
}
