#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "crypto/password.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::FromHex;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::SwapHalves;

namespace {

// Passwords whose key set-up fails the weak-key test (found by searching
// "weak0", "weak1", ...); any change to the tables or the key mixing would
// make them ordinary keys again.
constexpr const char* kWeakPasswords[] = {"weak50582", "weak51473"};

struct VectorCase {
    std::string name;
    std::string key;    // hex, key bytes in order
    std::string plain;  // hex, as published (big-endian halves)
    std::string cipher; // hex, as published
    friend void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }
};

// The published Blowfish ECB vectors (Eric Young's set).
const char* const kEcbVectors[][3] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The published variable-key-length vectors: the first n bytes of this key
// enciphering FEDCBA9876543210.
const char* const kVariableKey = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
const char* const kVariableKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

std::vector<VectorCase> PublishedVectors()
{
    std::vector<VectorCase> cases;
    int i = 0;
    for (const auto& v : kEcbVectors)
        cases.push_back({"ecb_" + std::to_string(i++), v[0], v[1], v[2]});
    i = 1;
    for (const char* c : kVariableKeyCiphers) {
        cases.push_back({"variable_key_" + std::to_string(i), std::string(kVariableKey, 2 * i),
                         "FEDCBA9876543210", c});
        ++i;
    }
    return cases;
}

class PublishedVector : public ::testing::TestWithParam<VectorCase> {};

// The block byte order is little-endian per half: the published vectors
// hold once the bytes inside each half are reversed on input and output. The
// same block is enciphered alone and as one of nine copies, so that both the
// single-block path and the pass over several blocks at once are checked.
TEST_P(PublishedVector, MatchesWithHalvesReversed)
{
    const auto& c = GetParam();
    const auto key = FromHex(c.key);
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, key.data(), key.size()));

    const auto plain = SwapHalves(FromHex(c.plain));
    const auto cipher = SwapHalves(FromHex(c.cipher));
    std::vector<uint8_t> nine;
    for (int k = 0; k < 9; ++k) nine.insert(nine.end(), plain.begin(), plain.end());
    EncryptBlocks(ks, nine.data(), nine.size());
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(std::vector<uint8_t>(nine.begin() + 8 * k, nine.begin() + 8 * k + 8), cipher) << "block " << k;
    DecryptBlocks(ks, nine.data(), nine.size());
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(std::vector<uint8_t>(nine.begin() + 8 * k, nine.begin() + 8 * k + 8), plain) << "block " << k;

    // The same through the half-word interface.
    const auto words = FromHex(c.plain);
    uint32_t l = uint32_t(words[0]) << 24 | words[1] << 16 | words[2] << 8 | words[3];
    uint32_t r = uint32_t(words[4]) << 24 | words[5] << 16 | words[6] << 8 | words[7];
    EncryptBlock(ks, l, r);
    const auto out = FromHex(c.cipher);
    EXPECT_EQ(l, uint32_t(out[0]) << 24 | out[1] << 16 | out[2] << 8 | out[3]);
    EXPECT_EQ(r, uint32_t(out[4]) << 24 | out[5] << 16 | out[6] << 8 | out[7]);
}

INSTANTIATE_TEST_SUITE_P(Blowfish, PublishedVector, ::testing::ValuesIn(PublishedVectors()),
                         [](const auto& info) { return info.param.name; });

struct PaddingCase {
    const char* name;
    std::size_t plainLength;
    std::size_t paddedLength;
    friend void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }
};

class Padding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, AppendsOnesAndTheCount)
{
    const auto& c = GetParam();
    std::vector<uint8_t> buffer = Pattern(c.plainLength, 3);
    AppendPadding(buffer);
    ASSERT_EQ(buffer.size(), c.paddedLength);
    const std::size_t padBytes = c.paddedLength - c.plainLength - 1;
    EXPECT_EQ(buffer.back(), padBytes);
    for (std::size_t i = c.plainLength; i + 1 < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0x01) << i;
    EXPECT_EQ(PaddingLength(c.plainLength), padBytes + 1);
}

INSTANTIATE_TEST_SUITE_P(Blowfish, Padding, ::testing::Values(
    PaddingCase{"one_byte", 1, 8},
    PaddingCase{"six_bytes", 6, 8},
    PaddingCase{"seven_bytes", 7, 16},
    PaddingCase{"eight_bytes", 8, 16},
    PaddingCase{"fifteen_bytes", 15, 24},
    PaddingCase{"large", 1000001, 1000008}),
    [](const auto& info) { return std::string(info.param.name); });

const Password kPassword = Password::FromCp1252("contrase\xF1" "a");

TEST(Blowfish, RoundTripsEveryLengthAndChecksPadding)
{
    for (std::size_t n = 0; n <= 64; ++n) {
        const auto plain = Pattern(n, n);
        auto buffer = plain;
        ASSERT_TRUE(EncryptWithPassword(buffer, kPassword)) << n;
        EXPECT_EQ(buffer.size(), n == 0 ? 0 : n + PaddingLength(n)) << n;
        EXPECT_EQ(buffer.size() % 8, 0u) << n;
        if (n > 0) {
            EXPECT_NE(buffer, plain) << n;
        }
        ASSERT_TRUE(DecryptWithPassword(buffer, kPassword)) << n;
        EXPECT_EQ(buffer, plain) << n;
    }
}

// The buffer passes work on several blocks side by side; every block must
// come out as the single-block cipher makes it, in its own place, whatever
// the block count (one short of, at, and past multiples of the lane count).
TEST(Blowfish, BufferPassesEqualTheBlockCipherBlockByBlock)
{
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, reinterpret_cast<const uint8_t*>("lanes-key"), 9));
    for (std::size_t blocks = 1; blocks <= 33; ++blocks) {
        const std::vector<uint8_t> plain = Pattern(blocks * kBlockBytes, static_cast<uint8_t>(blocks));
        std::vector<uint8_t> expected = plain;
        for (std::size_t b = 0; b < blocks; ++b) {
            uint8_t* block = expected.data() + b * kBlockBytes;
            uint32_t l = uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
            uint32_t r = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
            EncryptBlock(ks, l, r);
            for (int i = 0; i < 4; ++i) {
                block[i] = static_cast<uint8_t>(l >> (8 * i));
                block[4 + i] = static_cast<uint8_t>(r >> (8 * i));
            }
        }
        std::vector<uint8_t> buffer = plain;
        EncryptBlocks(ks, buffer.data(), buffer.size());
        ASSERT_EQ(buffer, expected) << blocks << " blocks";
        DecryptBlocks(ks, buffer.data(), buffer.size());
        ASSERT_EQ(buffer, plain) << blocks << " blocks";
    }
}

TEST(Blowfish, EqualBlocksGiveEqualCipherBlocks)
{
    std::vector<uint8_t> buffer = Pattern(80, 9);
    std::copy(buffer.begin() + 8, buffer.begin() + 16, buffer.begin() + 64);
    ASSERT_TRUE(EncryptWithPassword(buffer, kPassword));
    EXPECT_TRUE(std::equal(buffer.begin() + 8, buffer.begin() + 16, buffer.begin() + 64));
    EXPECT_FALSE(std::equal(buffer.begin() + 8, buffer.begin() + 16, buffer.begin() + 16));
}

bool SameSchedule(const std::string& a, const std::string& b)
{
    KeySchedule ka;
    KeySchedule kb;
    EXPECT_TRUE(SetupKey(ka, reinterpret_cast<const uint8_t*>(a.data()), a.size()));
    EXPECT_TRUE(SetupKey(kb, reinterpret_cast<const uint8_t*>(b.data()), b.size()));
    return ka.p == kb.p && ka.s == kb.s;
}

TEST(Blowfish, OnlyTheFirst72KeyBytesCount)
{
    EXPECT_TRUE(SameSchedule("x", std::string(72, 'x')));
    std::string repeated;
    while (repeated.size() < 72) repeated += "abc";
    EXPECT_TRUE(SameSchedule("abc", repeated));
    const std::string base(72, 'k');
    EXPECT_TRUE(SameSchedule(base + "tail one", base + "another tail"));
    EXPECT_TRUE(SameSchedule(base + std::string(183, 'z'), base)); // 255 bytes
    EXPECT_FALSE(SameSchedule(std::string(71, 'k') + "a", base));
}

TEST(Blowfish, WeakKeyLeavesBuffersUnchanged)
{
    for (const char* weak : kWeakPasswords) {
        const auto pw = Password::FromCp1252(weak);
        KeySchedule ks;
        EXPECT_FALSE(SetupKey(ks, pw.data(), pw.size())) << weak;
        EXPECT_EQ(ks.p, detail::kInitialP) << "a refused key leaves the initial tables";

        const auto plain = Pattern(37, 5);
        auto buffer = plain;
        EXPECT_FALSE(EncryptWithPassword(buffer, pw)) << weak;
        EXPECT_EQ(buffer, plain);
        EXPECT_TRUE(DecryptWithPassword(buffer, pw)) << weak;
        EXPECT_EQ(buffer, plain) << "not even the padding is cut";
    }
    std::vector<uint8_t> two{1, 2};
    EXPECT_FALSE(EncryptWithPassword(two, Password{})) << "an empty password cannot make a key";
    EXPECT_EQ(two, (std::vector<uint8_t>{1, 2}));
}

TEST(Blowfish, BlockPassesLeaveTheTailAndShortBuffersAlone)
{
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, kPassword.data(), kPassword.size()));
    for (std::size_t n : {0u, 3u, 7u, 13u, 71u, 133u}) {
        const auto plain = Pattern(n, 1);
        auto buffer = plain;
        EncryptBlocks(ks, buffer.data(), buffer.size());
        const std::size_t whole = n / 8 * 8;
        EXPECT_TRUE(std::equal(buffer.begin() + whole, buffer.end(), plain.begin() + whole)) << n;
        if (whole > 0) {
            EXPECT_FALSE(std::equal(buffer.begin(), buffer.begin() + whole, plain.begin())) << n;
        }
        DecryptBlocks(ks, buffer.data(), buffer.size());
        EXPECT_EQ(buffer, plain) << n;
    }
}

TEST(Blowfish, CountByteBeyondTheDataEmptiesTheBuffer)
{
    // Eight bytes that decipher to a block ending in 0xFF.
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, kPassword.data(), kPassword.size()));
    std::vector<uint8_t> buffer(8, 0xFF);
    EncryptBlocks(ks, buffer.data(), buffer.size());
    EXPECT_FALSE(DecryptWithPassword(buffer, kPassword));
    EXPECT_TRUE(buffer.empty());
}

// Fractional hexadecimal digits of pi from position n on, by the
// Bailey-Borwein-Plouffe digit formula: an independent check of the table
// words that no published vector covers.
double PiSeries(int j, long n)
{
    double s = 0;
    for (long k = 0; k <= n; ++k) {
        const uint64_t m = 8 * k + j;
        uint64_t power = 1;
        uint64_t base = 16 % m;
        for (long e = n - k; e > 0; e >>= 1) {
            if (e & 1) power = power * base % m;
            base = base * base % m;
        }
        s += double(power) / double(m);
        s -= std::floor(s);
    }
    for (long k = n + 1; k <= n + 20; ++k) s += std::pow(16.0, double(n - k)) / double(8 * k + j);
    return s - std::floor(s);
}

uint32_t PiWord(long index)
{
    const long n = 8 * index;
    double x = 4 * PiSeries(1, n) - 2 * PiSeries(4, n) - PiSeries(5, n) - PiSeries(6, n);
    x -= std::floor(x);
    return static_cast<uint32_t>(x * 4294967296.0);
}

TEST(Blowfish, TablesAreTheDigitsOfPi)
{
    EXPECT_EQ(detail::kInitialP[0], 0x243F6A88u);
    EXPECT_EQ(detail::kInitialS[0][0], 0xD1310BA6u);
    EXPECT_EQ(detail::kInitialS[3][255], 0x3AC372E6u);
    // P[18..33] follow the last word of S3: words 1042 to 1057 of the fraction.
    for (int i = 18; i < 34; ++i) EXPECT_EQ(detail::kInitialP[i], PiWord(1024 + i)) << "P[" << i << "]";
    for (int i : {0, 77, 255}) EXPECT_EQ(detail::kInitialS[2][i], PiWord(18 + 512 + i)) << "S2[" << i << "]";
}

TEST(Blowfish, RoundCountsAreEvenAndBounded)
{
    const auto key = FromHex("0123456789ABCDEF");
    auto rounds = [&](int requested) {
        KeySchedule ks;
        EXPECT_TRUE(SetupKey(ks, key.data(), key.size(), requested));
        return ks.rounds;
    };
    EXPECT_EQ(rounds(2), 2);
    EXPECT_EQ(rounds(17), 18);
    EXPECT_EQ(rounds(32), 32);
    EXPECT_EQ(rounds(1), 16);
    EXPECT_EQ(rounds(33), 16);
    EXPECT_EQ(rounds(-4), 16);

    // 32 rounds use the extended P-array and still invert.
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, key.data(), key.size(), 32));
    auto buffer = Pattern(64, 7);
    const auto plain = buffer;
    EncryptBlocks(ks, buffer.data(), buffer.size());
    EXPECT_NE(buffer, plain);
    DecryptBlocks(ks, buffer.data(), buffer.size());
    EXPECT_EQ(buffer, plain);
}

TEST(Blowfish, ScheduleIsWipedWhenReset)
{
    KeySchedule ks;
    ASSERT_TRUE(SetupKey(ks, kPassword.data(), kPassword.size()));
    EXPECT_NE(ks.s, detail::kInitialS);
    ks.Reset();
    EXPECT_EQ(ks.p, detail::kInitialP);
    EXPECT_EQ(ks.s, detail::kInitialS);
}

} // namespace
