// telvarin-crypt as scripts use it: commands, password files, exit codes,
// and what it refuses.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/container.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;
using telvarin::crypto::test::ReadAll;
using telvarin::crypto::test::Snapshot;
using telvarin::crypto::test::TempFolder;
using telvarin::crypto::test::WriteAll;
namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(TELVARIN_BINARY_DIR) + "/src/tools/crypt/telvarin-crypt";

// A sanitizer reserves far more address space than any limit set here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Run {
    int exitCode;
    std::string out; // standard output and error together
};

// Runs the tool through the shell. A run that hangs is killed (exit -1), so
// that a test fails rather than waits; prefix goes before the tool (a memory
// limit, say).
Run Tool(const std::string& args, const std::string& prefix = "")
{
    const std::string cmd = prefix + " timeout -s KILL 60 " + kTool + " " + args + " </dev/null 2>&1";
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
    const char* prefix = "";
    // Run under a 1 GiB address-space limit, so that a tool that reads
    // without bound fails quickly instead of taking every byte of memory.
    bool memoryLimited = false;
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

// Writes a container whose description holds terminal control sequences.
void WriteHostileDescription(const std::string& path)
{
    EncryptedTrailer t;
    t.description = "a\x1b[2Jb\nc\\";
    const auto trailer = t.Serialize();
    WriteAll(path, std::vector<uint8_t>(trailer.begin(), trailer.end()));
}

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
    WriteHostileDescription(dir / "desc.jpg_");
    WriteText(dir / "short.jpg_", "tiny");
    std::string args = c.args;
    auto replace = [&](const std::string& key, const std::string& value) {
        for (auto at = args.find(key); at != std::string::npos; at = args.find(key)) args.replace(at, key.size(), value);
    };
    replace("{pw}", pw);
    replace("{wrong}", pwWrong);
    replace("{dir}", dir.path().string());
    const std::string limit = c.memoryLimited && !kSanitized ? "prlimit --as=1073741824 " : "";
    const auto r = Tool(args, limit + c.prefix);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no control sequence reaches the terminal";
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
    // A file too short for a trailer gets one answer, whichever command meets it.
    ExitCase{"info_short_file", "info {dir}/.pw", 1, "not a container (shorter than its 364-byte trailer)"},
    ExitCase{"verify_short_file", "verify --password-file {pw} {dir}/.pw", 1,
             "not a container (shorter than its 364-byte trailer)"},
    ExitCase{"decrypt_short_file", "decrypt --password-file {pw} {dir}/short.jpg_", 1,
             "not a container (shorter than its 364-byte trailer)"},
    ExitCase{"info_escapes_the_description", "info {dir}/desc.jpg_", 0, "description: a\\x1B[2Jb\\x0Ac\\x5C\n"},
    ExitCase{"password_file_is_a_folder", "encrypt --password-file {dir} {dir}/b.jpg", 4, "Is a directory"},
    ExitCase{"password_file_without_line_break", "encrypt --password-file /dev/zero {dir}/b.jpg", 4,
             "longer than 1024 bytes", "", true},
    ExitCase{"password_from_a_pipe", "encrypt --password-file /dev/fd/3 {dir}/b.jpg 3<&0", 0, "b.jpg_",
             "printf secreto |"},
    ExitCase{"force_goes_with_encrypt_and_decrypt", "verify --force --password-file {pw} {dir}/a.jpg_", 2,
             "--force goes with encrypt or decrypt"},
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

struct RefusalCase {
    const char* name;
    std::function<void(const TempFolder&)> setUp;
    std::string args; // {pw} and {dir} are replaced
    int exitCode;
    const char* message;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class ToolRefusal : public CryptTool, public ::testing::WithParamInterface<RefusalCase> {};

// What the tool refuses it refuses at once, says why, and leaves every file
// in the folder as it was.
TEST_P(ToolRefusal, LeavesEveryFileAsItWas)
{
    const auto& c = GetParam();
    c.setUp(dir);
    std::string args = c.args;
    for (auto at = args.find("{pw}"); at != std::string::npos; at = args.find("{pw}")) args.replace(at, 4, pw);
    for (auto at = args.find("{dir}"); at != std::string::npos; at = args.find("{dir}"))
        args.replace(at, 5, dir.path().string());
    const auto before = Snapshot(dir.path());
    const auto r = Tool(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(dir.path()), before);
}

void Plain(const TempFolder& d, const std::string& name) { WriteAll(d / name, Pattern(500, name.size())); }

void Encrypted(const TempFolder& d, const std::string& name)
{
    const std::string plain = d / (name + ".tmp");
    WriteAll(plain, Pattern(500, name.size()));
    ASSERT_EQ(CryptFile(plain, Password::FromCp1252("secreto"), Direction::Encrypt, false).outcome, CryptOutcome::Done);
    fs::rename(plain + "_", d / name);
}

INSTANTIATE_TEST_SUITE_P(CryptTool, ToolRefusal, ::testing::Values(
    RefusalCase{"encrypt_fifo", [](const TempFolder& d) { ASSERT_EQ(mkfifo((d / "x.jpg").c_str(), 0600), 0); },
                "encrypt --password-file {pw} {dir}/x.jpg", 4, "x.jpg: not a regular file but a FIFO"},
    RefusalCase{"decrypt_fifo", [](const TempFolder& d) { ASSERT_EQ(mkfifo((d / "x.jpg_").c_str(), 0600), 0); },
                "decrypt --password-file {pw} {dir}/x.jpg_", 4, "x.jpg_: not a regular file but a FIFO"},
    RefusalCase{"encrypt_symbolic_link", [](const TempFolder& d) {
        Plain(d, "real.jpg");
        fs::create_symlink("real.jpg", d.path() / "link.jpg");
    }, "encrypt --password-file {pw} {dir}/link.jpg", 1, "link.jpg: a symbolic link: encrypting it would"},
    RefusalCase{"encrypt_hard_linked_file", [](const TempFolder& d) {
        Plain(d, "a.jpg");
        fs::create_hard_link(d.path() / "a.jpg", d.path() / "b.jpg");
    }, "encrypt --password-file {pw} {dir}/a.jpg", 1, "other hard links, which would keep the plain bytes"},
    RefusalCase{"encrypt_name_taken", [](const TempFolder& d) {
        Plain(d, "c.jpg");
        Plain(d, "c.jpg_");
    }, "encrypt --password-file {pw} {dir}/c.jpg", 1, "/c.jpg_ already exists; left alone (--force replaces it)"},
    RefusalCase{"decrypt_name_taken", [](const TempFolder& d) {
        Encrypted(d, "n_");
        Plain(d, "n");
    }, "decrypt --password-file {pw} {dir}/n_", 1, "/n already exists; left alone (--force replaces it)"},
    RefusalCase{"read_only_file_in_the_way_even_with_force", [](const TempFolder& d) {
        Plain(d, "r.jpg");
        Plain(d, "r.jpg_");
        fs::permissions(d / "r.jpg_", fs::perms::owner_read);
    }, "encrypt --force --password-file {pw} {dir}/r.jpg", 1, "r.jpg_ is read-only and is never replaced"}),
    [](const auto& info) { return std::string(info.param.name); });

// --force keeps the viewer's rule: the file in the way is replaced.
TEST_F(CryptTool, ForceReplacesTheFileInTheWay)
{
    Plain(dir, "c.jpg");
    Plain(dir, "c.jpg_");
    auto r = Tool("encrypt --force --password-file " + pw + " " + Q("c.jpg"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    Plain(dir, "c.jpg");
    r = Tool("decrypt --force --password-file " + pw + " " + Q("c.jpg_"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(ReadAll(dir / "c.jpg"), Pattern(500, 5));
    EXPECT_FALSE(fs::exists(dir / "c.jpg_"));
}

// Files that cannot be re-encrypted are counted and reported one by one; the
// others are re-encrypted and the summary is printed.
TEST_F(CryptTool, RekeyGoesOnAfterAFileFailsAndPrintsTheSummary)
{
    Encrypted(dir, "a.jpg_");
    Encrypted(dir, "z.jpg_");
    ASSERT_EQ(mkfifo((dir / "f.jpg_").c_str(), 0600), 0);
    fs::create_symlink("nowhere", dir.path() / "d.jpg_");
    Encrypted(dir, "ro.jpg_");
    fs::permissions(dir / "ro.jpg_", fs::perms::owner_read);
    const auto r = Tool("rekey --password-file " + pw + " --new-password-file " + pwWrong + " " + dir.path().string());
    EXPECT_EQ(r.exitCode, 4) << "the FIFO could not be read: " << r.out;
    EXPECT_NE(r.out.find("Archivos Reencriptados OK: 2\nErrores: 3\nCarpetas Afectadas: 1"), std::string::npos) << r.out;
    for (const char* message : {"f.jpg_: not a regular file but a FIFO", "d.jpg_: a symbolic link", "ro.jpg_: read-only"})
        EXPECT_NE(r.out.find(message), std::string::npos) << message << "\n" << r.out;
    for (const char* name : {"a.jpg_", "z.jpg_"})
        EXPECT_TRUE(OpenContainer(dir / name, Password::FromCp1252("otro")).checksumMatched) << name;
    EXPECT_TRUE(OpenContainer(dir / "ro.jpg_", Password::FromCp1252("secreto")).checksumMatched);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".pw", ".pw-wrong", "a.jpg_", "d.jpg_", "f.jpg_", "ro.jpg_",
                                                     "z.jpg_"}));
}

// The tool on a terminal of its own; Ctrl-D at the password prompt.
TEST_F(CryptTool, EndOfInputAtThePromptIsNotAMissingTerminal)
{
    Plain(dir, "t.jpg");
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string file = dir / "t.jpg";
        execl(kTool.c_str(), kTool.c_str(), "encrypt", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break; // the tool ended
            out.append(buf, std::size_t(n));
        }
        if (!sent && out.find("Password: ") != std::string::npos) {
            ASSERT_EQ(write(master, "\x04", 1), 1);
            sent = true;
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(sent) << out;
    EXPECT_NE(out.find("no password typed (input ended)"), std::string::npos) << out;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 5) << out;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".pw", ".pw-wrong", "t.jpg"}));
}

} // namespace
