#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/file_ops.h"
#include "crypto/secure_wipe.h"

namespace telvarin::cryptcli {
namespace {

// The terminal state to put back if a signal arrives while echo is off.
int gTtyFd = -1;
struct termios gSavedTermios;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gSavedActions[3];

void RestoreAndReraise(int sig)
{
    if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTermios);
    signal(sig, SIG_DFL);
    raise(sig);
}

void CatchSignals()
{
    struct sigaction sa {};
    sa.sa_handler = RestoreAndReraise;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &gSavedActions[i]);
}

void ReleaseSignals()
{
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gSavedActions[i], nullptr);
}

std::string HumanBytes(double bytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return buf;
}

} // namespace

SecretLine ReadSecretLine(const char* prompt)
{
    SecretLine result;
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return result;
    struct termios old {};
    const bool isTty = tcgetattr(fd, &old) == 0;
    if (isTty) {
        gSavedTermios = old;
        gTtyFd = fd;
        CatchSignals();
        struct termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (write(fd, prompt, std::char_traits<char>::length(prompt)) < 0) {
        // The prompt is a courtesy; reading goes on.
    }
    std::string& line = result.text;
    line.reserve(1024); // no reallocation leaves a copy behind for ordinary lengths
    bool gotNewline = false;
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            gotNewline = true;
            break;
        }
        line.push_back(c);
    }
    if (isTty) {
        // Ctrl-D on an empty line leaves the cursor after the prompt.
        if (!gotNewline && write(fd, "\n", 1) < 0) {
        }
        tcsetattr(fd, TCSAFLUSH, &old);
        gTtyFd = -1;
        ReleaseSignals();
    }
    close(fd);
    c = 0;
    if (!gotNewline && line.empty()) {
        result.status = SecretLine::InputEnded;
        return result;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.status = SecretLine::Typed;
    return result;
}

std::string ReadFirstLine(const std::string& path)
{
    // Without blocking, so that opening a FIFO nobody writes to yet returns.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fileops::FileError(path, errno);
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) throw fileops::FileError(path, errno);
    if (S_ISDIR(st.st_mode)) throw fileops::FileError(path, EISDIR);

    // Room for the longest line, its "\r\n", and one byte more to tell a line
    // that is too long.
    char buffer[kMaxPasswordLineBytes + 3];
    std::size_t have = 0;
    std::size_t lineEnd = 0;
    bool ended = false;
    // A pipe, FIFO or terminal is waited on before each read; a signal
    // (Ctrl-C) ends the wait, since poll is never restarted.
    const bool waitForInput = !S_ISREG(st.st_mode);
    while (!ended && have < sizeof buffer) {
        if (waitForInput) {
            struct pollfd p {fd, POLLIN, 0};
            if (poll(&p, 1, -1) < 0) {
                const int err = errno;
                crypto::SecureWipe(buffer, sizeof buffer);
                throw fileops::FileError(path, err);
            }
        }
        const ssize_t n = read(fd, buffer + have, sizeof buffer - have);
        if (n > 0) {
            const char* newline = static_cast<const char*>(std::memchr(buffer + have, '\n', std::size_t(n)));
            have += std::size_t(n);
            if (newline) {
                lineEnd = std::size_t(newline - buffer);
                ended = true;
            }
            continue;
        }
        if (n == 0) {
            lineEnd = have;
            ended = true;
            continue;
        }
        if (errno == EAGAIN && waitForInput) continue; // woken without data after all
        const int err = errno;
        crypto::SecureWipe(buffer, sizeof buffer);
        throw fileops::FileError(path, err);
    }
    if (ended && lineEnd > 0 && buffer[lineEnd - 1] == '\r') --lineEnd;
    if (!ended || lineEnd > kMaxPasswordLineBytes) {
        crypto::SecureWipe(buffer, sizeof buffer);
        throw fileops::FileError(path, 0,
                                 "the first line is longer than " + std::to_string(kMaxPasswordLineBytes) +
                                     " bytes; a password file holds the password on its first line");
    }
    std::string line(buffer, lineEnd);
    crypto::SecureWipe(buffer, sizeof buffer);
    return line;
}

void Wipe(std::string& s) noexcept
{
    crypto::SecureWipe(s.data(), s.size());
    s.clear();
}

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled && isatty(STDERR_FILENO))
{
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Start(const std::string& label)
{
    label_ = label;
    start_ = last_ = std::chrono::steady_clock::now();
}

void ProgressLine::Update(uint64_t done, uint64_t total)
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100) && done < total) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? double(done) / seconds / 1e6 : 0;
    std::fprintf(stderr, "\r\033[K%s  %s / %s  %.1f MB/s", label_.c_str(), HumanBytes(double(done)).c_str(),
                 HumanBytes(double(total)).c_str(), rate);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::Finish()
{
    if (enabled_ && drawn_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    drawn_ = false;
}

} // namespace telvarin::cryptcli
