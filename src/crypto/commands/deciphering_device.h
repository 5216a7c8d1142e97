#pragma once
// The plain bytes of an encrypted file as a random-access QIODevice that
// deciphers what is read, when it is read: the player plays an encrypted
// video from it and nothing plain is ever written to disk.
//
// The container enciphers every 8-byte block on its own, so any range is
// deciphered by reading the blocks that cover it. Reads go through a small
// window (kWindowBytes) that is wiped when it is replaced and when the
// device goes; memory stays at that whatever the file's size.
//
// The device itself cannot tell a wrong password: whoever plays it has the
// container's checksum checked with the same password (TAsyncDecryptFile's
// check-only run on this very container, before or while it is read) and
// stops playing on a mismatch. A container that changes after it was opened
// (size or modification time) makes every later read fail.
//
// Thread: one thread at a time.

#include <QIODevice>

#include <cstdint>
#include <memory>
#include <vector>

#include "crypto/blowfish.h"
#include "crypto/container.h"

namespace telvarin::crypto {

class Password;

class DecipheringDevice final : public QIODevice {
    Q_OBJECT
public:
    static constexpr std::size_t kWindowBytes = 64 * 1024;  // a multiple of the block size

    // plainBytes: the plain length (PlainLengthOf, or what the checksum pass
    // reported).
    DecipheringDevice(std::shared_ptr<const FileSource> container, const Password& password, std::uint64_t plainBytes,
                      QObject* parent = nullptr);
    ~DecipheringDevice() override;

    // Read-only; opened unbuffered, so that the window is the only plain copy.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(plainBytes_); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool load(std::uint64_t offset);  // the window that holds offset
    void wipeWindow();

    std::shared_ptr<const FileSource> container_;
    KeySchedule ks_;
    bool enciphered_ = true;  // false: a weak key's payload, stored as it is
    std::uint64_t plainBytes_ = 0;
    std::uint64_t payloadBytes_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

} // namespace telvarin::crypto
