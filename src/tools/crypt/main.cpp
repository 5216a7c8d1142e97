// telvarin-crypt: the encrypted-file container from the command line.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "crypto/container.h"
#include "fileio/file_ops.h"
#include "crypto/password.h"
#include "crypto/rekey.h"
#include "terminal.h"
#include "text/cp1252.h"

namespace {

using namespace telvarin::crypto;
using telvarin::cryptcli::ProgressLine;

// Exit codes; with several files the largest one met is returned.
enum Exit : int {
    kOk = 0,
    kNotDone = 1,         // a file was refused for a reason of its own (flag, name, read-only...)
    kUsage = 2,           // bad command line, or no way to ask for the password
    kWrongPassword = 3,   // checksum mismatch
    kIoError = 4,         // a file or folder could not be read or written
    kPasswordRefused = 5, // the password given is not acceptable
    kInterrupted = 130,
};

constexpr const char kHelp[] = R"(Usage: telvarin-crypt COMMAND [OPTIONS] FILE...

Encrypts and decrypts files in the Telvarin Graphic Viewer format: the whole
file enciphered with a password, a 364-byte trailer with a checksum appended,
and "_" appended to the name (foto.jpg becomes foto.jpg_).

Commands:
  encrypt [--no-decrypt] FILE...  encrypt each FILE into FILE_ and delete FILE;
                                  --no-decrypt marks the files so that they can
                                  be viewed but not decrypted back to disk
  decrypt FILE_...                decrypt each FILE_ into FILE and delete FILE_
  verify FILE_...                 check the password against each file; writes
                                  nothing
  info FILE_...                   show each file's trailer: checksum,
                                  description, no-decrypt flag, payload size
  rekey [--recursive] FOLDER      re-encrypt with a new password every encrypted
                                  file of FOLDER that opens with the old one
                                  (--recursive: and of all its sub-folders)

Options:
  --password-file F      read the password from the first line of F instead
                         of asking on the terminal
  --new-password-file F  rekey: read the new password from the first line of F
  -q, --quiet            no progress line on standard error
  -h, --help             show this help

Passwords are never taken from the command line, where other users could see
them. Without --password-file the password is asked on the terminal without
echo (twice when encrypting). New files are written under a hidden temporary
name (".NAME.telvarin-part-XXXXXXXX") and renamed when complete, so that an
interruption never damages a file; such leftovers can be deleted.

Exit status: 0 done; 1 some file was refused (no-decrypt flag, read-only file,
name that does not fit the command); 2 usage error; 3 wrong password; 4 a file
could not be read or written; 5 password not acceptable; 130 interrupted.
With several files the highest status met is returned.
)";

std::atomic<bool> gInterrupted{false};

struct Interrupted {};

void OnSignal(int) { gInterrupted = true; }

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> passwordFile;
    std::optional<std::string> newPasswordFile;
    bool noDecrypt = false;
    bool recursive = false;
    bool quiet = false;
    bool help = false;
};

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "telvarin-crypt: %s\nTry 'telvarin-crypt --help'.\n", message.c_str());
    return kUsage;
}

// Parses the command line; returns an exit code when it is not usable.
std::optional<int> Parse(int argc, char** argv, Options& o)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
            if (a == name && i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (a == "--") {
                optionsEnded = true;
            } else if (a == "-h" || a == "--help") {
                o.help = true;
            } else if (a == "-q" || a == "--quiet") {
                o.quiet = true;
            } else if (a == "--no-decrypt") {
                o.noDecrypt = true;
            } else if (a == "--recursive" || a == "-r") {
                o.recursive = true;
            } else if (a.rfind("--password-file", 0) == 0) {
                o.passwordFile = value("--password-file");
                if (!o.passwordFile) return UsageError("--password-file needs a file name");
            } else if (a.rfind("--new-password-file", 0) == 0) {
                o.newPasswordFile = value("--new-password-file");
                if (!o.newPasswordFile) return UsageError("--new-password-file needs a file name");
            } else if (a == "--password" || a.rfind("--password=", 0) == 0 || a == "-p") {
                return UsageError("passwords are not taken from the command line; use --password-file F");
            } else {
                return UsageError("unknown option " + a);
            }
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.help) return std::nullopt;
    static const char* const kCommands[] = {"encrypt", "decrypt", "verify", "info", "rekey"};
    if (o.command.empty()) return UsageError("no command given");
    if (std::find_if(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return o.command == c; }) ==
        std::end(kCommands))
        return UsageError("unknown command '" + o.command + "'");
    if (o.files.empty()) return UsageError(o.command == "rekey" ? "no folder given" : "no file given");
    if (o.command == "rekey" && o.files.size() != 1) return UsageError("rekey takes one folder");
    if (o.noDecrypt && o.command != "encrypt") return UsageError("--no-decrypt goes with encrypt");
    if (o.recursive && o.command != "rekey") return UsageError("--recursive goes with rekey");
    if (o.newPasswordFile && o.command != "rekey") return UsageError("--new-password-file goes with rekey");
    return std::nullopt;
}

// A password from a file or the terminal, checked as the viewer's dialogs
// check it. confirm: ask twice on the terminal. On failure prints why and
// sets exitCode.
std::optional<Password> GetPassword(const std::optional<std::string>& file, const char* prompt, bool confirm,
                                    const char* illegalText, int& exitCode)
{
    std::string typed;
    if (file) {
        try {
            typed = telvarin::cryptcli::ReadFirstLine(*file);
        } catch (const FileError& e) {
            std::fprintf(stderr, "telvarin-crypt: cannot read the password file: %s\n", e.what());
            exitCode = kIoError;
            return std::nullopt;
        }
    } else {
        auto line = telvarin::cryptcli::ReadSecretLine(prompt);
        if (!line) {
            exitCode = UsageError("no terminal to ask for the password on; use --password-file F");
            return std::nullopt;
        }
        typed = std::move(*line);
        telvarin::cryptcli::Wipe(*line);
        if (confirm) {
            auto again = telvarin::cryptcli::ReadSecretLine("Repeat to confirm: ");
            const bool same = again && *again == typed;
            if (again) telvarin::cryptcli::Wipe(*again);
            if (!same) {
                telvarin::cryptcli::Wipe(typed);
                std::fprintf(stderr, "telvarin-crypt: the two passwords differ\n");
                exitCode = kPasswordRefused;
                return std::nullopt;
            }
        }
    }
    PasswordError error = PasswordError::None;
    Password pw = Password::FromUtf8(typed, error);
    telvarin::cryptcli::Wipe(typed);
    if (error == PasswordError::Illegal && illegalText) {
        std::fprintf(stderr, "%s\n", illegalText);
        exitCode = kPasswordRefused;
        return std::nullopt;
    }
    if (error != PasswordError::None) {
        std::fprintf(stderr, "%s\n", PasswordErrorText(error));
        exitCode = kPasswordRefused;
        return std::nullopt;
    }
    return pw;
}

Progress MakeProgress(ProgressLine& line)
{
    return [&line](uint64_t done, uint64_t total) {
        if (gInterrupted) throw Interrupted{};
        line.Update(done, total);
    };
}

void Say(const std::string& path, const char* what)
{
    std::fprintf(stderr, "telvarin-crypt: %s: %s\n", path.c_str(), what);
}

int ReportCrypt(const std::string& path, const CryptFileResult& r, Direction direction)
{
    switch (r.outcome) {
    case CryptOutcome::Done:
        std::printf("%s\n", r.resultName.c_str());
        return kOk;
    case CryptOutcome::NotApplicable:
        Say(path, direction == Direction::Encrypt ? "already encrypted (the name ends in \"_\"); left alone"
                                                  : "not an encrypted file (the name does not end in \"_\"); left alone");
        return kNotDone;
    case CryptOutcome::WeakKey:
        Say(path, PasswordErrorText(PasswordError::Weak));
        return kPasswordRefused;
    case CryptOutcome::WrongPassword:
        Say(path, "wrong password (or a damaged file): the checksum does not match; left alone");
        return kWrongPassword;
    case CryptOutcome::NoDecrypt:
        Say(path, "the file may be viewed but not decrypted to disk (no-decrypt flag); left alone");
        return kNotDone;
    case CryptOutcome::SourceKept:
        Say(path, direction == Direction::Encrypt
                      ? "encrypted copy written, but the plain file could not be deleted (read-only?); both remain"
                      : "decrypted copy written, but the encrypted file could not be deleted (read-only?); both remain");
        return kNotDone;
    case CryptOutcome::NoPlainName:
        Say(path, "the name \"_\" has no plain name to decrypt to; left alone");
        return kNotDone;
    case CryptOutcome::SymbolicLink:
        Say(path, "a symbolic link; name the file itself. Left alone");
        return kNotDone;
    case CryptOutcome::HardLinked:
        Say(path, "the file has other hard links, which would keep its old bytes; left alone");
        return kNotDone;
    case CryptOutcome::TargetExists:
        Say(path, "the name to write is taken; left alone");
        return kNotDone;
    case CryptOutcome::TargetReadOnly:
        Say(path, "a read-only file is in the way and is never replaced; left alone");
        return kNotDone;
    case CryptOutcome::SourceChanged:
        Say(path, "the file changed while it was read; nothing was written and it was left as it is now");
        return kNotDone;
    }
    return kNotDone;
}

int RunCrypt(const Options& o, Direction direction)
{
    int exitCode = kOk;
    const auto pw = GetPassword(o.passwordFile, "Password: ", direction == Direction::Encrypt, nullptr, exitCode);
    if (!pw) return exitCode;
    if (direction == Direction::Encrypt && pw->CheckKey() != PasswordError::None) {
        std::fprintf(stderr, "%s\n", PasswordErrorText(pw->CheckKey()));
        return kPasswordRefused;
    }
    ProgressLine line(!o.quiet);
    for (const auto& path : o.files) {
        line.Start(path);
        try {
            const auto r = CryptFile(path, *pw, direction, o.noDecrypt, {}, MakeProgress(line));
            line.Finish();
            exitCode = std::max(exitCode, ReportCrypt(path, r, direction));
        } catch (const FileError& e) {
            line.Finish();
            std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
            exitCode = std::max<int>(exitCode, kIoError);
        }
    }
    return exitCode;
}

int RunVerify(const Options& o)
{
    int exitCode = kOk;
    const auto pw = GetPassword(o.passwordFile, "Password: ", false, nullptr, exitCode);
    if (!pw) return exitCode;
    ProgressLine line(!o.quiet);
    for (const auto& path : o.files) {
        line.Start(path);
        try {
            FileSource source(path);
            const auto r = DecryptContainer(source, *pw, {}, MakeProgress(line));
            line.Finish();
            if (r.checksumMatched) {
                std::printf("%s: OK\n", path.c_str());
            } else {
                std::printf("%s: %s\n", path.c_str(),
                            r.hasTrailer ? "wrong password or damaged file" : "not a container (shorter than its trailer)");
                exitCode = std::max<int>(exitCode, kWrongPassword);
            }
        } catch (const FileError& e) {
            line.Finish();
            std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
            exitCode = std::max<int>(exitCode, kIoError);
        }
    }
    return exitCode;
}

int RunInfo(const Options& o)
{
    int exitCode = kOk;
    for (const auto& path : o.files) {
        try {
            FileSource source(path);
            const auto r = ReadContainerInfo(source);
            if (!r.hasTrailer) {
                Say(path, "not a container (shorter than its 364-byte trailer)");
                exitCode = std::max<int>(exitCode, kNotDone);
                continue;
            }
            std::printf("%s\n", path.c_str());
            std::printf("  checksum:    %08X\n", r.storedChecksum);
            std::printf("  description: %s\n", telvarin::text::fromCp1252(r.description).c_str());
            std::printf("  no-decrypt:  %s\n", r.noDecrypt ? "S (viewing only)" : "N (may be decrypted)");
            std::printf("  payload:     %llu bytes\n", static_cast<unsigned long long>(r.payloadBytes));
        } catch (const FileError& e) {
            std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
            exitCode = std::max<int>(exitCode, kIoError);
        }
    }
    return exitCode;
}

int RunRekey(const Options& o)
{
    std::string folder = o.files.front();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "La Carpeta Especificada No Existe!\n");
        return kIoError;
    }
    int exitCode = kOk;
    const auto oldPw = GetPassword(o.passwordFile, "Password: ", false, "Password ilegal! Elija otro Password", exitCode);
    if (!oldPw) return exitCode;
    const auto newPw = GetPassword(o.newPasswordFile, "New password: ", true,
                                   "Nuevo Password ilegal! Elija otro Nuevo Password", exitCode);
    if (!newPw) return exitCode;
    if (newPw->CheckKey() != PasswordError::None) {
        std::fprintf(stderr, "%s\n", PasswordErrorText(newPw->CheckKey()));
        return kPasswordRefused;
    }

    ProgressLine line(!o.quiet);
    bool wrongPassword = false;
    bool fileError = false;
    RekeyEvents events;
    // An interruption is safe at any moment: the file being re-encrypted
    // keeps its old container.
    events.progress = MakeProgress(line);
    events.onWrongPassword = [&] { wrongPassword = true; };
    events.beforeFile = [&](const std::string& path) {
        if (gInterrupted) throw Interrupted{};
        line.Start(path);
    };
    events.onFile = [&](const std::string& path, const CryptFileResult& r) {
        line.Finish();
        if (r.outcome != CryptOutcome::Done) ReportCrypt(path, r, Direction::Decrypt);
    };
    events.onError = [&](const std::string&, const FileError& e) {
        line.Finish();
        std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
        fileError = true;
    };
    RekeyCounters counters;
    try {
        RekeyFolder(folder, *oldPw, *newPw, o.recursive, counters, events);
    } catch (const FileError& e) {
        line.Finish();
        std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
        return kIoError;
    } catch (const Interrupted&) {
        line.Finish();
        std::fprintf(stderr, "telvarin-crypt: interrupted; the file being re-encrypted keeps its old password\n");
        std::printf("%s\n", RekeySummary(counters, "\n").c_str());
        return kInterrupted;
    }
    line.Finish();
    std::printf("%s\n", RekeySummary(counters, "\n").c_str());
    if (counters.errors == 0) return kOk;
    return fileError ? kIoError : wrongPassword ? kWrongPassword : kNotDone;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (auto code = Parse(argc, argv, o)) return *code;
    if (o.help) {
        std::fputs(kHelp, stdout);
        return kOk;
    }
    // An interruption is noticed between chunks, so that the temporary file
    // of the file being written is removed before the program ends.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    try {
        if (o.command == "encrypt") return RunCrypt(o, Direction::Encrypt);
        if (o.command == "decrypt") return RunCrypt(o, Direction::Decrypt);
        if (o.command == "verify") return RunVerify(o);
        if (o.command == "info") return RunInfo(o);
        return RunRekey(o);
    } catch (const Interrupted&) {
        std::fprintf(stderr, "\ntelvarin-crypt: interrupted; the file being written was discarded\n");
        return kInterrupted;
    }
}
