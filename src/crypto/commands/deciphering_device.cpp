#include "crypto/commands/deciphering_device.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "crypto/password.h"
#include "crypto/secure_wipe.h"

namespace telvarin::crypto {

DecipheringDevice::DecipheringDevice(std::shared_ptr<const FileSource> container, const Password& password,
                                     std::uint64_t plainBytes, QObject* parent)
    : QIODevice(parent), container_(std::move(container)), plainBytes_(plainBytes) {
    // A password whose key fails the weak-key test never enciphered anything:
    // such payloads were stored as they are, and are read so.
    enciphered_ = SetupKey(ks_, password.data(), password.size());
    const std::uint64_t total = container_ ? container_->Size() : 0;
    payloadBytes_ = total > kTrailerBytes ? total - kTrailerBytes : 0;
    if (plainBytes_ > payloadBytes_) plainBytes_ = payloadBytes_;
    window_.resize(kWindowBytes);
}

DecipheringDevice::~DecipheringDevice() {
    wipeWindow();
}

bool DecipheringDevice::open(OpenMode mode) {
    if ((mode & ReadWrite) != ReadOnly || !container_) return false;
    return QIODevice::open(mode | Unbuffered);
}

void DecipheringDevice::wipeWindow() {
    SecureWipe(window_.data(), window_.size());
    windowLength_ = 0;
}

bool DecipheringDevice::load(std::uint64_t offset) {
    wipeWindow();
    const std::uint64_t start = offset / kWindowBytes * kWindowBytes;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, payloadBytes_ - start));
    try {
        if (container_->ChangedSinceOpened()) {
            setErrorString(QStringLiteral("the encrypted file changed while it was played"));
            return false;
        }
        container_->ReadAt(start, window_.data(), length);
    } catch (const std::exception& e) {
        setErrorString(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // Whole blocks only; a damaged payload's partial last block stays as it
    // is, as the checksum pass read it.
    if (enciphered_) DecryptBlocks(ks_, window_.data(), length);
    windowStart_ = start;
    windowLength_ = length;
    return true;
}

qint64 DecipheringDevice::readData(char* data, qint64 maxSize) {
    std::uint64_t offset = static_cast<std::uint64_t>(pos());
    if (maxSize <= 0 || offset >= plainBytes_) return 0;
    std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(maxSize), plainBytes_ - offset);
    qint64 done = 0;
    while (wanted > 0) {
        if (windowLength_ == 0 || offset < windowStart_ || offset >= windowStart_ + windowLength_) {
            if (!load(offset)) return done > 0 ? done : -1;
        }
        const std::size_t skip = static_cast<std::size_t>(offset - windowStart_);
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, windowLength_ - skip));
        std::memcpy(data + done, window_.data() + skip, take);
        done += static_cast<qint64>(take);
        offset += take;
        wanted -= take;
    }
    return done;
}

} // namespace telvarin::crypto
