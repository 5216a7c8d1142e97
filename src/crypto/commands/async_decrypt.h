#pragma once
// TAsyncDecryptFile: the worker thread that makes an encrypted video
// playable while the user-interface thread keeps handling events.
//
// Its run: nothing for a name that is not encrypted; otherwise one checksum
// pass over the container with the password (the bytes deciphered and
// thrown away), whose outcome gives the description, the no-decrypt flag and
// the wrong-password flag; then, only when the checksum matched and a target
// was given, a second pass that writes the plain bytes into the target, a new
// file (O_EXCL, mode 0600) that is removed again unless the whole pass
// succeeds. So no plain byte reaches the disk before the password is known
// to be right, and memory stays bounded whatever the video's size.
//
// Without a target (playing from memory) the container stays open after the
// run (openSource()), so that what is played is the very file that was
// checked. A caller that plays while the check runs opens the container
// itself and hands it over (useOpenContainer): the run then checks the file
// being played. The container is only read (pread), so the two threads may
// read it at once.
//
// Life: created with its inputs, Start(), then finished() is polled; the
// outputs are read after finished() is true, on the thread that created it.
// Cancel() makes a running pass stop at its next chunk (a partial target is
// removed). The destructor cancels and waits.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "crypto/container.h"
#include "crypto/password.h"

namespace telvarin::crypto {

class TAsyncDecryptFile {
public:
    // How a run ended when it did not end with a checked container (and,
    // with a target, the file written).
    enum class Failure {
        None,
        NotEncrypted,    // the name is not encrypted: nothing was done
        WrongPassword,   // the checksum did not match: nothing was written
        Unreadable,      // the container could not be read, or is not a regular file
        Changed,         // the container changed while it was read: nothing kept
        TargetFailed,    // the target could not be created or written (full disk...): nothing kept
        Cancelled,
    };

    // source and target are paths as the program holds them (native_path.h);
    // an empty target: check only.
    TAsyncDecryptFile(QString source, QString target, Password password);
    ~TAsyncDecryptFile();
    TAsyncDecryptFile(const TAsyncDecryptFile&) = delete;
    TAsyncDecryptFile& operator=(const TAsyncDecryptFile&) = delete;

    // The container to check, already open, instead of opening the source
    // path; before Start().
    void useOpenContainer(std::shared_ptr<FileSource> container) { given_ = std::move(container); }

    void Start();
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

    // Outputs, once finished.
    Failure failure() const { return failure_; }
    bool ok() const { return failure_ == Failure::None; }
    const std::string& description() const { return description_; }  // Windows-1252
    bool noDecrypt() const { return noDecrypt_; }
    bool wrongPassword() const { return wrongPassword_; }
    std::uint64_t plainBytes() const { return plainBytes_; }
    const QString& error() const { return error_; }  // the system's message for Unreadable and TargetFailed
    // The checked container, still open (check-only runs that succeeded).
    std::shared_ptr<FileSource> openSource() const { return source_; }

    const QString& sourcePath() const { return sourcePath_; }
    const QString& targetPath() const { return targetPath_; }

private:
    void run();
    void writeTarget(const FileSource& source);

    QString sourcePath_;
    QString targetPath_;
    Password password_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};

    Failure failure_ = Failure::None;
    std::string description_;
    bool noDecrypt_ = false;
    bool wrongPassword_ = false;
    std::uint64_t plainBytes_ = 0;
    QString error_;
    std::shared_ptr<FileSource> source_;
    std::shared_ptr<FileSource> given_;
};

} // namespace telvarin::crypto
