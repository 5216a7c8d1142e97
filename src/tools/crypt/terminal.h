#pragma once
// What telvarin-crypt needs of the terminal: reading a password without echo,
// and a progress line on standard error.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace telvarin::cryptcli {

// Reads one line from the controlling terminal with echo off, after showing
// prompt on it. Nothing when there is no terminal or input ended. The echo is
// restored even when the program is interrupted.
std::optional<std::string> ReadSecretLine(const char* prompt);

// The first line of a file (without "\n" or "\r\n"); throws FileError.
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
