#include <string>

#include <gtest/gtest.h>

#include "crypto/password.h"

using namespace telvarin::crypto;

namespace {

struct PasswordCase {
    const char* name;
    std::string utf8;
    PasswordError error;
    std::string cp1252; // key bytes when accepted
    friend void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }
};

class TypedPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(TypedPassword, IsConvertedOrRefused)
{
    const auto& c = GetParam();
    PasswordError error = PasswordError::None;
    const Password pw = Password::FromUtf8(c.utf8, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pw.data()), pw.size()), c.cp1252);
}

INSTANTIATE_TEST_SUITE_P(Password, TypedPassword, ::testing::Values(
    PasswordCase{"ascii", "secreto", PasswordError::None, "secreto"},
    PasswordCase{"latin_letters_become_cp1252", "contraseña€", PasswordError::None, "contrase\xF1" "a\x80"},
    PasswordCase{"inner_blank_kept", "dos palabras", PasswordError::None, "dos palabras"},
    PasswordCase{"char_outside_cp1252", "clave日本", PasswordError::Illegal, ""},
    PasswordCase{"leading_blank", " clave", PasswordError::Illegal, ""},
    PasswordCase{"trailing_tab", "clave\t", PasswordError::Illegal, ""},
    PasswordCase{"only_blanks", "   ", PasswordError::Illegal, ""},
    PasswordCase{"empty", "", PasswordError::Empty, ""},
    PasswordCase{"invalid_utf8", "clave\xC3", PasswordError::Illegal, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Password, MessagesAreTheQuotedTexts)
{
    EXPECT_STREQ(PasswordErrorText(PasswordError::Illegal), "Password ilegal! Elija otro Password");
    EXPECT_STREQ(PasswordErrorText(PasswordError::Empty), "Debe ingresar el Password.");
}

TEST(Password, LongInputKeepsTheFirst255BytesAndMovesWipeTheSource)
{
    Password pw = Password::FromCp1252(std::string(300, 'q'));
    EXPECT_EQ(pw.size(), Password::kMaxBytes);
    Password moved = std::move(pw);
    EXPECT_EQ(moved.size(), Password::kMaxBytes);
    EXPECT_TRUE(pw.empty()); // NOLINT(bugprone-use-after-move): the wipe is what is tested
    EXPECT_EQ(pw.data()[0], 0);
}

} // namespace
