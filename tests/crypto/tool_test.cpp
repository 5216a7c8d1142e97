// telvarin-crypt as scripts use it: commands, password files, exit codes.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/container.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::ReadAll;
using telvarin::crypto::test::TempFolder;
using telvarin::crypto::test::WriteAll;

namespace {

struct Run {
    int exitCode;
    std::string out; // standard output and error together
};

Run Tool(const std::string& args)
{
    const std::string cmd = std::string(TELVARIN_BINARY_DIR) + "/src/tools/crypt/telvarin-crypt " + args +
                            " </dev/null 2>&1";
    Run r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteAll(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class CryptTool : public ::testing::Test {
protected:
    TempFolder dir;
    std::string pw; // password file with "secreto"
    std::string pwWrong;

    void SetUp() override
    {
        pw = dir / ".pw";
        pwWrong = dir / ".pw-wrong";
        WriteText(pw, "secreto\nignored second line\n");
        WriteText(pwWrong, "otro\n");
    }
    std::string Q(const std::string& name) { return "'" + (dir / name) + "'"; }
};

TEST_F(CryptTool, EncryptVerifyInfoDecryptRoundTrip)
{
    const auto plain = Pattern(70000, 8);
    WriteAll(dir / "foto.jpg", plain);
    WriteAll(dir / "otra foto.jpg", plain);

    auto r = Tool("encrypt --no-decrypt --password-file " + pw + " " + Q("foto.jpg") + " " + Q("otra foto.jpg"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(dir / "foto.jpg_"), std::string::npos) << r.out;
    EXPECT_TRUE(OpenContainer(dir / "foto.jpg_", Password::FromCp1252("secreto")).checksumMatched)
        << "only the first line of the password file counts";

    r = Tool("info " + Q("foto.jpg_"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("no-decrypt:  S"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("payload:     70008 bytes"), std::string::npos) << r.out;

    EXPECT_EQ(Tool("verify --password-file " + pw + " " + Q("foto.jpg_")).exitCode, 0);
    r = Tool("verify --password-file " + pwWrong + " " + Q("foto.jpg_"));
    EXPECT_EQ(r.exitCode, 3) << r.out;

    r = Tool("decrypt --password-file " + pw + " " + Q("foto.jpg_"));
    EXPECT_EQ(r.exitCode, 1) << "no-decrypt flag: " << r.out;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".pw", ".pw-wrong", "foto.jpg_", "otra foto.jpg_"}));
}

struct ExitCase {
    const char* name;
    std::string args; // {pw}, {wrong} and {dir} are replaced
    int exitCode;
    const char* message; // expected in the output
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class ToolExit : public CryptTool, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ToolExit, GivesDistinctCodesAndClearMessages)
{
    const auto& c = GetParam();
    WriteAll(dir / "a.jpg", Pattern(33, 1));
    ASSERT_EQ(CryptFile(dir / "a.jpg", Password::FromCp1252("secreto"), Direction::Encrypt, false).outcome,
              CryptOutcome::Done);
    WriteAll(dir / "b.jpg", Pattern(33, 2));
    WriteText(dir / ".pw-illegal", " con blanco\n");
    WriteText(dir / ".pw-weak", "weak50582\n");
    std::string args = c.args;
    auto replace = [&](const std::string& key, const std::string& value) {
        for (auto at = args.find(key); at != std::string::npos; at = args.find(key)) args.replace(at, key.size(), value);
    };
    replace("{pw}", pw);
    replace("{wrong}", pwWrong);
    replace("{dir}", dir.path().string());
    const auto r = Tool(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(CryptTool, ToolExit, ::testing::Values(
    ExitCase{"help", "--help", 0, "Usage: telvarin-crypt"},
    ExitCase{"no_command", "", 2, "no command given"},
    ExitCase{"unknown_command", "shred x", 2, "unknown command"},
    ExitCase{"password_on_command_line", "decrypt --password secreto {dir}/a.jpg_", 2, "not taken from the command line"},
    ExitCase{"no_terminal", "decrypt {dir}/a.jpg_", 2, "no terminal"},
    ExitCase{"wrong_password", "decrypt --password-file {wrong} {dir}/a.jpg_", 3, "wrong password"},
    ExitCase{"missing_file", "encrypt --password-file {pw} {dir}/missing.jpg", 4, "No such file"},
    ExitCase{"missing_password_file", "encrypt --password-file {dir}/nothing {dir}/b.jpg", 4, "password file"},
    ExitCase{"illegal_password", "encrypt --password-file {dir}/.pw-illegal {dir}/b.jpg", 5,
             "Password ilegal! Elija otro Password"},
    ExitCase{"weak_password", "encrypt --password-file {dir}/.pw-weak {dir}/b.jpg", 5, "Password inseguro"},
    ExitCase{"already_encrypted", "encrypt --password-file {pw} {dir}/a.jpg_", 1, "already encrypted"},
    ExitCase{"not_encrypted", "decrypt --password-file {pw} {dir}/b.jpg", 1, "not an encrypted file"},
    ExitCase{"worst_code_wins", "decrypt --password-file {pw} {dir}/b.jpg {dir}/missing_", 4, "No such file"},
    ExitCase{"info_short_file", "info {dir}/.pw", 1, "not a container"},
    ExitCase{"rekey_missing_folder", "rekey --password-file {pw} --new-password-file {wrong} {dir}/nope", 4,
             "La Carpeta Especificada No Existe!"},
    ExitCase{"rekey_illegal_new", "rekey --password-file {pw} --new-password-file {dir}/.pw-illegal {dir}", 5,
             "Nuevo Password ilegal! Elija otro Nuevo Password"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CryptTool, RekeyPrintsTheSummary)
{
    const Password oldPw = Password::FromCp1252("secreto");
    for (const char* name : {"a.jpg", "b.jpg", "sub/c.jpg"}) {
        std::filesystem::create_directories(dir.path() / "sub");
        WriteAll(dir / name, Pattern(50, 3));
        ASSERT_EQ(CryptFile(dir / name, oldPw, Direction::Encrypt, false).outcome, CryptOutcome::Done);
    }
    const auto r = Tool("rekey --recursive --password-file " + pw + " --new-password-file " + pwWrong + " " +
                        dir.path().string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Archivos Reencriptados OK: 3\nErrores: 0\nCarpetas Afectadas: 2"), std::string::npos) << r.out;
    EXPECT_TRUE(OpenContainer(dir / "sub/c.jpg_", Password::FromCp1252("otro")).checksumMatched);
}

} // namespace
