#pragma once
// What telvarin-crypt needs of the terminal: reading a password without echo,
// and a progress line on standard error.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telvarin::cryptcli {

// A line typed on the terminal, or why there is none.
struct SecretLine {
    enum Status {
        Typed,      // text holds the line (possibly empty)
        NoTerminal, // the process has no controlling terminal
        InputEnded, // end of input (Ctrl-D) before anything was typed
    } status = NoTerminal;
    std::string text;
};

// Reads one line from the controlling terminal with echo off, after showing
// prompt on it. The echo is restored even when the program is interrupted.
SecretLine ReadSecretLine(const char* prompt);

// Longest first line read from a password file, in bytes: room for the
// longest password in UTF-8 (only its first 72 bytes make the key anyway).
inline constexpr std::size_t kMaxPasswordLineBytes = 1024;

// The first line of a file (without "\n" or "\r\n"), reading no more than
// kMaxPasswordLineBytes + 2 bytes of it. A pipe, FIFO or terminal is waited on
// for its line; a signal ends the wait (FileError with code EINTR). Throws
// FileError for a folder, for a line longer than kMaxPasswordLineBytes, and
// when the file cannot be opened or read.
std::string ReadFirstLine(const std::string& path);

// Overwrites a string's bytes before it is freed.
void Wipe(std::string& s) noexcept;

// A progress line ("name  120.0 MiB / 1.0 GiB  310.2 MB/s") redrawn on
// standard error at most ten times a second; silent when standard error is
// not a terminal.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled);
    ~ProgressLine();
    void Start(const std::string& label);
    void Update(uint64_t done, uint64_t total);
    void Finish(); // clears the line

private:
    bool enabled_;
    bool drawn_ = false;
    std::string label_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace telvarin::cryptcli
