#include "crypto/commands/async_decrypt.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/native_path.h"
#include "platform/temp_files.h"

namespace telvarin::crypto {
namespace {

// Thrown from the progress callback to end a pass early; the container's
// passes give their threads and buffers back on the way out.
struct Stop {};

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TAsyncDecryptFile::TAsyncDecryptFile(QString source, QString target, Password password)
    : sourcePath_(std::move(source)), targetPath_(std::move(target)), password_(std::move(password)) {}

TAsyncDecryptFile::~TAsyncDecryptFile() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

void TAsyncDecryptFile::Start() {
    if (thread_.joinable() || finished()) return;
    thread_ = std::thread([this] {
        run();
        password_.Clear();
        finished_.store(true, std::memory_order_release);
    });
}

void TAsyncDecryptFile::run() {
    const std::string path = platform::encodePath(sourcePath_).toStdString();
    if (!IsEncryptedName(path)) {
        failure_ = Failure::NotEncrypted;
        return;
    }
    std::shared_ptr<FileSource> source;
    try {
        source = given_ ? given_ : std::make_shared<FileSource>(path);
        const Progress stopWhenAsked = [this](uint64_t, uint64_t) {
            if (cancel_.load(std::memory_order_relaxed)) throw Stop{};
        };
        // The checksum pass: deciphered and thrown away.
        const OpenResult r = DecryptContainer(*source, password_, Sink(), stopWhenAsked);
        description_ = r.description;
        noDecrypt_ = r.noDecrypt;
        wrongPassword_ = !r.checksumMatched;
        plainBytes_ = r.plainBytes;
        if (wrongPassword_) {
            failure_ = Failure::WrongPassword;
            return;
        }
        if (source->ChangedSinceOpened()) {
            failure_ = Failure::Changed;
            return;
        }
        if (!targetPath_.isEmpty()) {
            writeTarget(*source);
            return;
        }
    } catch (const Stop&) {
        failure_ = Failure::Cancelled;
        return;
    } catch (const std::exception& e) {
        failure_ = Failure::Unreadable;
        error_ = QString::fromLocal8Bit(e.what());
        return;
    }
    source_ = std::move(source);
}

void TAsyncDecryptFile::writeTarget(const FileSource& source) {
    const int fd = platform::createPrivateFile(targetPath_);
    if (fd < 0) {
        failure_ = Failure::TargetFailed;
        error_ = systemText(errno);
        return;
    }
    int writeError = 0;
    const Sink toTarget = [&](const uint8_t* data, std::size_t n) {
        while (n > 0 && writeError == 0) {
            const ssize_t put = ::write(fd, data, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                writeError = put < 0 ? errno : ENOSPC;
                return;
            }
            data += put;
            n -= static_cast<std::size_t>(put);
        }
    };
    const Progress stopOnFailure = [&](uint64_t, uint64_t) {
        if (cancel_.load(std::memory_order_relaxed) || writeError != 0) throw Stop{};
    };
    bool complete = false;
    try {
        const OpenResult r = DecryptContainer(source, password_, toTarget, stopOnFailure);
        // The second pass must agree with the first: a file that changed in
        // between gives no file at all.
        if (writeError != 0) failure_ = Failure::TargetFailed;
        else if (!r.checksumMatched || source.ChangedSinceOpened()) failure_ = Failure::Changed;
        else complete = true;
    } catch (const Stop&) {
        failure_ = writeError != 0 ? Failure::TargetFailed : Failure::Cancelled;
    } catch (const std::exception& e) {
        failure_ = Failure::Unreadable;
        error_ = QString::fromLocal8Bit(e.what());
    }
    if (complete && ::close(fd) != 0) {
        complete = false;
        failure_ = Failure::TargetFailed;
        writeError = errno;
    } else if (!complete) {
        ::close(fd);
    }
    if (writeError != 0) error_ = systemText(writeError);
    if (!complete) ::unlink(platform::encodePath(targetPath_).constData());
}

} // namespace telvarin::crypto
