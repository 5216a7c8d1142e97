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
  encrypt [--no-decrypt] [--force] FILE...
                                  encrypt each FILE into FILE_ and delete FILE;
                                  --no-decrypt marks the files so that they can
                                  be viewed but not decrypted back to disk
  decrypt [--force] FILE_...      decrypt each FILE_ into FILE and delete FILE_
  verify FILE_...                 check the password against each file; writes
                                  nothing
  info FILE_...                   show each file's trailer: checksum,
                                  description, no-decrypt flag, payload size
  rekey [--recursive] FOLDER      re-encrypt with a new password every encrypted
                                  file of FOLDER that opens with the old one
                                  (--recursive: and of all its sub-folders);
                                  a file that fails is counted and left as it
                                  was, and the walk goes on

Options:
  --force                encrypt, decrypt: replace a file that already has the
                         new name; without it such a file is kept and the
                         source left alone. A read-only file is never replaced
  --password-file F      read the password from the first line of F instead
                         of asking on the terminal
  --new-password-file F  rekey: read the new password from the first line of F
  -q, --quiet            no progress line on standard error
  -h, --help             show this help

Passwords are never taken from the command line, where other users could see
them. Without --password-file the password is asked on the terminal without
echo (twice when encrypting); a password file may be a pipe, and only its
first line (at most 1024 bytes) is read. New files are written under a hidden
temporary name (".NAME.telvarin-part-XXXXXXXX") and renamed when complete, so
that an interruption never damages a file; such leftovers can be deleted. A
new file keeps the owner, group and permissions of the file it comes from.
rekey writes no plain file: each file goes from its old container to its new
one in one pass.

Only regular files are read. Refused, and left alone: a symbolic link, a file
with other hard links (encrypt, rekey), a file that changed while it was read,
and a file whose new name is taken (unless --force).

Exit status: 0 done; 1 some file was refused (no-decrypt flag, read-only file,
name taken, link, file changed meanwhile, name that does not fit the command,
not a container); 2 usage error; 3 wrong password; 4 a file could not be read
or written, or is not a regular file; 5 password not acceptable or not given;
130 interrupted. With several files the highest status met is returned.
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
    bool force = false;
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
            } else if (a == "--force") {
                o.force = true;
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
    if (o.force && o.command != "encrypt" && o.command != "decrypt")
        return UsageError("--force goes with encrypt or decrypt");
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
            if (gInterrupted) {
                std::fprintf(stderr, "\ntelvarin-crypt: interrupted while waiting for the password file\n");
                exitCode = kInterrupted;
                return std::nullopt;
            }
            std::fprintf(stderr, "telvarin-crypt: cannot read the password file: %s\n", e.what());
            exitCode = kIoError;
            return std::nullopt;
        }
    } else {
        auto line = telvarin::cryptcli::ReadSecretLine(prompt);
        if (line.status == telvarin::cryptcli::SecretLine::NoTerminal) {
            exitCode = UsageError("no terminal to ask for the password on; use --password-file F");
            return std::nullopt;
        }
        if (line.status == telvarin::cryptcli::SecretLine::InputEnded) {
            std::fprintf(stderr, "telvarin-crypt: no password typed (input ended)\n");
            exitCode = kPasswordRefused;
            return std::nullopt;
        }
        typed = std::move(line.text);
        telvarin::cryptcli::Wipe(line.text);
        if (confirm) {
            auto again = telvarin::cryptcli::ReadSecretLine("Repeat to confirm: ");
            const bool same = again.status == telvarin::cryptcli::SecretLine::Typed && again.text == typed;
            telvarin::cryptcli::Wipe(again.text);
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

void Say(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "telvarin-crypt: %s: %s\n", path.c_str(), what.c_str());
}

// The name a command would write for path.
std::string NewName(const std::string& path, Direction direction)
{
    if (direction == Direction::Encrypt) return path + "_";
    return telvarin::fileops::FolderOf(path) + PlainName(telvarin::fileops::NameOf(path));
}

// One answer for a file too short to hold a trailer, whichever command met it.
constexpr const char kNoTrailer[] = "not a container (shorter than its 364-byte trailer)";

bool ShorterThanTrailer(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) < kTrailerBytes;
}

// Prints what happened to one file; returns its exit status. newName is the
// name the command writes (for the messages about it).
int ReportCrypt(const std::string& path, const CryptFileResult& r, Direction direction, const std::string& newName)
{
    const bool encrypting = direction == Direction::Encrypt;
    switch (r.outcome) {
    case CryptOutcome::Done:
        std::printf("%s\n", r.resultName.c_str());
        return kOk;
    case CryptOutcome::NotApplicable:
        Say(path, encrypting ? "already encrypted (the name ends in \"_\"); left alone"
                             : "not an encrypted file (the name does not end in \"_\"); left alone");
        return kNotDone;
    case CryptOutcome::WeakKey:
        Say(path, PasswordErrorText(PasswordError::Weak));
        return kPasswordRefused;
    case CryptOutcome::WrongPassword:
        if (ShorterThanTrailer(path)) {
            Say(path, kNoTrailer);
            return kNotDone;
        }
        Say(path, "wrong password (or a damaged file): the checksum does not match; left alone");
        return kWrongPassword;
    case CryptOutcome::NoDecrypt:
        Say(path, "the file may be viewed but not decrypted to disk (no-decrypt flag); left alone");
        return kNotDone;
    case CryptOutcome::SourceKept:
        Say(path, encrypting
                      ? "encrypted copy written, but the plain file could not be deleted (read-only?); both remain"
                      : "decrypted copy written, but the encrypted file could not be deleted (read-only?); both remain");
        return kNotDone;
    case CryptOutcome::NoPlainName:
        Say(path, "the name \"_\" has no plain name to decrypt to; left alone");
        return kNotDone;
    case CryptOutcome::SymbolicLink:
        Say(path, encrypting ? "a symbolic link: encrypting it would replace the link and leave the file it points "
                               "to in plain; name the file itself. Left alone"
                             : "a symbolic link; name the file itself. Left alone");
        return kNotDone;
    case CryptOutcome::HardLinked:
        Say(path, encrypting ? "the file has other hard links, which would keep the plain bytes; left alone"
                             : "the file has other hard links, which would keep the old password; left alone");
        return kNotDone;
    case CryptOutcome::TargetExists:
        Say(path, newName + " already exists; left alone (--force replaces it)");
        return kNotDone;
    case CryptOutcome::TargetReadOnly:
        Say(path, newName == path ? "read-only; left alone" : newName + " is read-only and is never replaced; left alone");
        return kNotDone;
    case CryptOutcome::SourceChanged:
        Say(path, "the file changed while it was read; nothing was written and it was left as it is now");
        return kNotDone;
    }
    return kNotDone;
}

// Prints a file error; returns its exit status.
int ReportError(const FileError& e)
{
    std::fprintf(stderr, "telvarin-crypt: %s\n", e.what());
    return kIoError;
}

// A description as it may be shown on a terminal: control characters (which
// could move the cursor or end the line) and backslashes escaped as \xNN.
std::string Printable(std::string_view cp1252)
{
    std::string out;
    for (const char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        // The code page's five undefined bytes convert to C1 controls.
        const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (control || b == '\\') {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        } else {
            out += telvarin::text::fromCp1252(std::string_view(&ch, 1));
        }
    }
    return out;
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
    const auto inTheWay = o.force ? telvarin::fileops::InTheWay::Replace : telvarin::fileops::InTheWay::Refuse;
    ProgressLine line(!o.quiet);
    for (const auto& path : o.files) {
        line.Start(path);
        try {
            const auto r = CryptFile(path, *pw, direction, o.noDecrypt, {}, MakeProgress(line), inTheWay);
            line.Finish();
            exitCode = std::max(exitCode, ReportCrypt(path, r, direction, NewName(path, direction)));
        } catch (const FileError& e) {
            line.Finish();
            exitCode = std::max(exitCode, ReportError(e));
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
            } else if (!r.hasTrailer) {
                Say(path, kNoTrailer);
                exitCode = std::max<int>(exitCode, kNotDone);
            } else {
                std::printf("%s: wrong password or damaged file\n", path.c_str());
                exitCode = std::max<int>(exitCode, kWrongPassword);
            }
        } catch (const FileError& e) {
            line.Finish();
            exitCode = std::max(exitCode, ReportError(e));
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
                Say(path, kNoTrailer);
                exitCode = std::max<int>(exitCode, kNotDone);
                continue;
            }
            std::printf("%s\n", path.c_str());
            std::printf("  checksum:    %08X\n", r.storedChecksum);
            std::printf("  description: %s\n", Printable(r.description).c_str());
            std::printf("  no-decrypt:  %s\n", r.noDecrypt ? "S (viewing only)" : "N (may be decrypted)");
            std::printf("  payload:     %llu bytes\n", static_cast<unsigned long long>(r.payloadBytes));
        } catch (const FileError& e) {
            exitCode = std::max(exitCode, ReportError(e));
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
    int passwordExit = kOk;
    const auto oldPw =
        GetPassword(o.passwordFile, "Password: ", false, "Password ilegal! Elija otro Password", passwordExit);
    if (!oldPw) return passwordExit;
    const auto newPw = GetPassword(o.newPasswordFile, "New password: ", true,
                                   "Nuevo Password ilegal! Elija otro Nuevo Password", passwordExit);
    if (!newPw) return passwordExit;
    if (newPw->CheckKey() != PasswordError::None) {
        std::fprintf(stderr, "%s\n", PasswordErrorText(newPw->CheckKey()));
        return kPasswordRefused;
    }

    ProgressLine line(!o.quiet);
    // Each file's status as encrypt and decrypt would give it; the highest is
    // the exit status. An interruption is safe at any moment: the file being
    // re-encrypted keeps its old container.
    int exitCode = kOk;
    RekeyEvents events;
    events.progress = MakeProgress(line);
    events.beforeFile = [&](const std::string& path) {
        if (gInterrupted) throw Interrupted{};
        line.Start(path);
    };
    events.onFile = [&](const std::string& path, const CryptFileResult& r) {
        line.Finish();
        if (r.outcome != CryptOutcome::Done) exitCode = std::max(exitCode, ReportCrypt(path, r, Direction::Decrypt, path));
    };
    events.onError = [&](const std::string&, const FileError& e) {
        line.Finish();
        exitCode = std::max(exitCode, ReportError(e));
    };
    RekeyCounters counters;
    try {
        RekeyFolder(folder, *oldPw, *newPw, o.recursive, counters, events);
    } catch (const FileError& e) {
        line.Finish();
        return ReportError(e);
    } catch (const Interrupted&) {
        line.Finish();
        std::fprintf(stderr, "telvarin-crypt: interrupted; the file being re-encrypted keeps its old password\n");
        std::printf("%s\n", RekeySummary(counters, "\n").c_str());
        return kInterrupted;
    }
    line.Finish();
    std::printf("%s\n", RekeySummary(counters, "\n").c_str());
    return exitCode;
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
