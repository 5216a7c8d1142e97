#include "crypto/container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "crypto/blowfish.h"
#include "crypto/secure_wipe.h"

namespace telvarin::crypto {
namespace {

constexpr std::size_t kChecksumOffset = 0;
constexpr std::size_t kDescriptionLengthOffset = 8;
constexpr std::size_t kDescriptionOffset = 9;
constexpr std::size_t kNoDecryptOffset = 264;

// Below this a chunk is enciphered on the calling thread alone: starting a
// thread costs more than it saves.
constexpr std::size_t kParallelMinBytes = std::size_t{512} << 10;
constexpr unsigned kMaxWorkers = 8;

uint32_t Crc(uint32_t crc, const uint8_t* data, std::size_t n)
{
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
}

uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

unsigned WorkerCount(std::size_t length)
{
    if (length < kParallelMinBytes) return 1;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, kMaxWorkers);
}

// One slice of a chunk: cipher its whole blocks and checksum its plain bytes
// (those below crcEnd). The plain bytes are read before enciphering and after
// deciphering.
uint32_t CipherSlice(const KeySchedule* ks, bool encrypt, uint8_t* data, std::size_t begin, std::size_t end,
                     std::size_t crcEnd)
{
    const std::size_t crcLength = crcEnd > begin ? std::min(end, crcEnd) - begin : 0;
    uint32_t crc = 0;
    if (encrypt) crc = Crc(0, data + begin, crcLength);
    if (ks) {
        if (encrypt)
            EncryptBlocks(*ks, data + begin, end - begin);
        else
            DecryptBlocks(*ks, data + begin, end - begin);
    }
    if (!encrypt) crc = Crc(0, data + begin, crcLength);
    return crc;
}

// Ciphers every whole block of data[0..length) (none when ks is null: a weak
// key on decryption leaves the payload as it is) and extends crc with the
// plain bytes data[0..crcLength). Slices start at block boundaries, so the
// result is that of one pass over the whole chunk.
uint32_t CipherChunk(const KeySchedule* ks, bool encrypt, uint8_t* data, std::size_t length,
                     std::size_t crcLength, uint32_t crc)
{
    const unsigned workers = WorkerCount(length);
    std::size_t bounds[kMaxWorkers + 1];
    const std::size_t blocks = length / kBlockBytes;
    for (unsigned i = 0; i < workers; ++i) bounds[i] = blocks * i / workers * kBlockBytes;
    bounds[workers] = length;

    uint32_t crcs[kMaxWorkers] = {};
    std::vector<std::thread> threads;
    unsigned inline_from = 1;
    try {
        for (unsigned i = 1; i < workers; ++i) {
            threads.emplace_back([&, i] { crcs[i] = CipherSlice(ks, encrypt, data, bounds[i], bounds[i + 1], crcLength); });
            inline_from = i + 1;
        }
    } catch (const std::system_error&) {
        // No thread to be had: the rest is done here.
    }
    crcs[0] = CipherSlice(ks, encrypt, data, bounds[0], bounds[1], crcLength);
    for (unsigned i = inline_from; i < workers; ++i)
        crcs[i] = CipherSlice(ks, encrypt, data, bounds[i], bounds[i + 1], crcLength);
    for (auto& t : threads) t.join();

    for (unsigned i = 0; i < workers; ++i) {
        const std::size_t begin = bounds[i];
        const std::size_t end = std::min(bounds[i + 1], crcLength);
        if (end > begin) crc = static_cast<uint32_t>(crc32_combine(crc, crcs[i], static_cast<z_off_t>(end - begin)));
    }
    return crc;
}

// The payload's last byte as the whole-buffer decryption leaves it: inside a
// deciphered block, or raw when the payload is not a whole number of blocks.
uint8_t LastPayloadByte(const ByteSource& source, const KeySchedule* ks, uint64_t payload)
{
    uint8_t block[kBlockBytes];
    if (!ks || payload % kBlockBytes != 0) {
        source.ReadAt(payload - 1, block, 1);
        return block[0];
    }
    source.ReadAt(payload - kBlockBytes, block, kBlockBytes);
    DecryptBlocks(*ks, block, kBlockBytes);
    const uint8_t last = block[kBlockBytes - 1];
    SecureWipe(block, sizeof block);
    return last;
}

// True when the payload ends as this system pads: a count of 1 to 8 and that
// many 0x01 bytes before it. Any file written with the right password does;
// with a wrong password this fails nearly always, which lets a decryption
// skip writing a whole file of wrong bytes.
bool PaddingLooksRight(const ByteSource& source, const KeySchedule* ks, uint64_t payload)
{
    if (!ks || payload < kBlockBytes || payload % kBlockBytes != 0) return false;
    uint8_t tail[2 * kBlockBytes];
    const std::size_t n = payload >= sizeof tail ? sizeof tail : kBlockBytes;
    source.ReadAt(payload - n, tail, n);
    DecryptBlocks(*ks, tail, n);
    const uint8_t count = tail[n - 1];
    bool ok = count >= 1 && count <= 8 && count + 1u <= payload;
    for (std::size_t i = 0; ok && i < count; ++i) ok = tail[n - 2 - i] == 0x01;
    SecureWipe(tail, sizeof tail);
    return ok;
}

OpenResult TrailerOnly(const ByteSource& source)
{
    OpenResult r;
    const uint64_t size = source.Size();
    if (size < kTrailerBytes) return r;
    uint8_t bytes[kTrailerBytes];
    source.ReadAt(size - kTrailerBytes, bytes, kTrailerBytes);
    const auto trailer = EncryptedTrailer::Parse(bytes);
    r.hasTrailer = true;
    r.description = trailer.description;
    r.noDecrypt = trailer.noDecrypt;
    r.storedChecksum = trailer.checksum;
    r.payloadBytes = size - kTrailerBytes;
    return r;
}

OpenResult DecryptStream(const ByteSource& source, const KeySchedule* ks, const Sink& sink, const Progress& progress)
{
    OpenResult r = TrailerOnly(source);
    if (!r.hasTrailer) return r;
    const uint64_t payload = r.payloadBytes;
    uint64_t plainLength = payload;
    if (payload > 0 && ks) {
        const uint64_t count = LastPayloadByte(source, ks, payload);
        // A count beyond the data: wrong password or damage, never a match.
        if (count + 1 > payload) return r;
        plainLength = payload - count - 1;
    }

    std::vector<uint8_t> buffer(static_cast<std::size_t>(std::min<uint64_t>(payload, kChunkBytes)));
    uint32_t crc = 0;
    for (uint64_t offset = 0; offset < plainLength;) {
        const uint64_t wanted = std::min<uint64_t>(offset + kChunkBytes, plainLength);
        const uint64_t end = std::min<uint64_t>(payload, (wanted + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
        const auto length = static_cast<std::size_t>(end - offset);
        const auto emit = static_cast<std::size_t>(wanted - offset);
        source.ReadAt(offset, buffer.data(), length);
        crc = CipherChunk(ks, false, buffer.data(), length, emit, crc);
        if (sink) sink(buffer.data(), emit);
        offset = end;
        if (progress) progress(std::min(offset, plainLength), plainLength);
    }
    SecureWipe(buffer.data(), buffer.size());
    r.plainBytes = plainLength;
    r.checksumMatched = crc == r.storedChecksum;
    return r;
}

bool EncryptStream(const ByteSource& source, const KeySchedule* ks, EncryptedTrailer trailer, const Sink& sink,
                   const Progress& progress)
{
    const uint64_t size = source.Size();
    if (size > 0 && !ks) return false;
    std::vector<uint8_t> buffer(static_cast<std::size_t>(std::min<uint64_t>(size, kChunkBytes)) + 2 * kBlockBytes);
    uint32_t crc = 0;
    for (uint64_t offset = 0; offset < size;) {
        const auto length = static_cast<std::size_t>(std::min<uint64_t>(kChunkBytes, size - offset));
        source.ReadAt(offset, buffer.data(), length);
        std::size_t cipherLength = length;
        if (offset + length == size) {
            const std::size_t pad = PaddingLength(size);
            std::fill_n(buffer.data() + length, pad - 1, uint8_t{0x01});
            buffer[length + pad - 1] = static_cast<uint8_t>(pad - 1);
            cipherLength += pad;
        }
        crc = CipherChunk(ks, true, buffer.data(), cipherLength, length, crc);
        sink(buffer.data(), cipherLength);
        offset += length;
        if (progress) progress(offset, size);
    }
    SecureWipe(buffer.data(), buffer.size());
    trailer.checksum = crc;
    const auto bytes = trailer.Serialize();
    sink(bytes.data(), bytes.size());
    return true;
}

// A key for a whole operation; null when the password makes no usable key.
const KeySchedule* MakeKey(KeySchedule& ks, const Password& password)
{
    return SetupKey(ks, password.data(), password.size()) ? &ks : nullptr;
}

void Report(CryptFileResult& out, const OpenResult& r)
{
    out.reported = true;
    out.description = r.description;
    out.noDecrypt = r.noDecrypt;
    out.wrongPassword = !r.checksumMatched;
}

// The new file's permission bits: the source's, plus the owner's write bit,
// as for any new file (a read-only mark is not carried over).
mode_t NewFileMode(unsigned sourceMode) { return (sourceMode & 0777) | S_IWUSR; }

bool DeleteSource(const std::string& path)
{
    if (!fileops::DeleteFile(path)) return false;
    fileops::SyncFolder(fileops::FolderOf(path));
    return true;
}

CryptFileResult EncryptFile(const std::string& path, const Password& password, bool noDecrypt,
                            std::string_view description, const Progress& progress)
{
    CryptFileResult out;
    FileSource source(path);
    KeySchedule ks;
    const KeySchedule* key = MakeKey(ks, password);
    // An empty file needs no key, but an empty or weak password still makes
    // no container: it could never be told apart from a wrong one.
    if (!key) {
        out.outcome = CryptOutcome::WeakKey;
        return out;
    }
    EncryptedTrailer trailer;
    trailer.description = std::string(description.substr(0, kMaxDescriptionBytes));
    trailer.noDecrypt = noDecrypt;

    const std::string target = path + "_";
    fileops::AtomicWriter writer(target, NewFileMode(source.Mode()));
    EncryptStream(source, key, trailer, [&](const uint8_t* d, std::size_t n) { writer.Write(d, n); }, progress);
    writer.Commit();

    out.reported = true;
    out.description = trailer.description;
    out.noDecrypt = noDecrypt;
    out.wrongPassword = false;
    if (DeleteSource(path)) {
        out.outcome = CryptOutcome::Done;
        out.resultName = target;
    } else {
        out.outcome = CryptOutcome::SourceKept;
    }
    return out;
}

CryptFileResult DecryptFile(const std::string& path, const Password& password, const Progress& progress)
{
    CryptFileResult out;
    const std::string name = fileops::NameOf(path);
    const std::string plainName = PlainName(name);
    if (plainName == name) {
        out.outcome = CryptOutcome::NoPlainName;
        return out;
    }
    const std::string target = fileops::FolderOf(path) + plainName;

    FileSource source(path);
    KeySchedule ks;
    const KeySchedule* key = MakeKey(ks, password);
    const OpenResult info = TrailerOnly(source);

    // Verify without writing first whenever the outcome is likely to be a
    // refusal, so that no plain bytes of a refused file reach the disk.
    if (!info.hasTrailer || info.noDecrypt || !PaddingLooksRight(source, key, info.payloadBytes)) {
        const OpenResult verified = DecryptStream(source, key, {}, progress);
        Report(out, verified);
        if (!verified.checksumMatched) {
            out.outcome = CryptOutcome::WrongPassword;
            return out;
        }
        if (verified.noDecrypt) {
            out.outcome = CryptOutcome::NoDecrypt;
            return out;
        }
    }

    fileops::AtomicWriter writer(target, NewFileMode(source.Mode()));
    const OpenResult r =
        DecryptStream(source, key, [&](const uint8_t* d, std::size_t n) { writer.Write(d, n); }, progress);
    Report(out, r);
    if (!r.checksumMatched) {
        writer.Abandon();
        out.outcome = CryptOutcome::WrongPassword;
        return out;
    }
    writer.Commit();
    if (DeleteSource(path)) {
        out.outcome = CryptOutcome::Done;
        out.resultName = target;
    } else {
        out.outcome = CryptOutcome::SourceKept;
    }
    return out;
}

} // namespace

std::array<uint8_t, kTrailerBytes> EncryptedTrailer::Serialize() const
{
    std::array<uint8_t, kTrailerBytes> out{};
    for (int i = 0; i < 4; ++i) out[kChecksumOffset + i] = static_cast<uint8_t>(checksum >> (8 * i));
    const std::size_t length = std::min(description.size(), kMaxDescriptionBytes);
    out[kDescriptionLengthOffset] = static_cast<uint8_t>(length);
    std::memcpy(out.data() + kDescriptionOffset, description.data(), length);
    out[kNoDecryptOffset] = noDecrypt ? kNoDecryptYes : kNoDecryptNo;
    return out;
}

EncryptedTrailer EncryptedTrailer::Parse(const uint8_t* bytes)
{
    EncryptedTrailer t;
    t.checksum = ReadLe32(bytes + kChecksumOffset);
    t.description.assign(reinterpret_cast<const char*>(bytes + kDescriptionOffset), bytes[kDescriptionLengthOffset]);
    t.noDecrypt = bytes[kNoDecryptOffset] == kNoDecryptYes;
    return t;
}

bool IsEncryptedName(std::string_view name) { return !name.empty() && name.back() == '_'; }

std::string PlainName(std::string_view name)
{
    if (name.size() >= 2 && name.back() == '_') name.remove_suffix(1);
    return std::string(name);
}

void MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const
{
    if (offset > size_ || n > size_ - offset) throw FileError("<memory>", EIO, "read past the end");
    std::memcpy(buffer, data_ + offset, n);
}

FileSource::FileSource(const std::string& path)
    : path_(path)
{
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(path, errno);
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        const int err = errno;
        close(fd_);
        throw FileError(path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd_);
        throw FileError(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    size_ = static_cast<uint64_t>(st.st_size);
    mode_ = st.st_mode;
}

FileSource::~FileSource()
{
    if (fd_ >= 0) close(fd_);
}

void FileSource::ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const
{
    while (n > 0) {
        const ssize_t got = pread(fd_, buffer, n, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError(path_, errno);
        }
        if (got == 0) throw FileError(path_, EIO, "the file became shorter while it was read");
        buffer += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

OpenResult OpenContainerBytes(const uint8_t* data, std::size_t size, const Password& password)
{
    OpenResult r;
    if (size < kTrailerBytes) return r;
    const auto trailer = EncryptedTrailer::Parse(data + size - kTrailerBytes);
    r.hasTrailer = true;
    r.description = trailer.description;
    r.noDecrypt = trailer.noDecrypt;
    r.storedChecksum = trailer.checksum;
    r.payloadBytes = size - kTrailerBytes;
    r.plain.assign(data, data + r.payloadBytes);
    const bool countFits = DecryptWithPassword(r.plain, password);
    r.plainBytes = r.plain.size();
    r.checksumMatched = countFits && Crc(0, r.plain.data(), r.plain.size()) == trailer.checksum;
    return r;
}

OpenResult OpenContainer(const std::string& path, const Password& password)
{
    FileSource source(path);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(source.Size()));
    source.ReadAt(0, bytes.data(), bytes.size());
    OpenResult r = OpenContainerBytes(bytes.data(), bytes.size(), password);
    SecureWipe(bytes.data(), bytes.size());
    return r;
}

OpenResult ReadContainerInfo(const ByteSource& source) { return TrailerOnly(source); }

OpenResult DecryptContainer(const ByteSource& source, const Password& password, const Sink& sink,
                            const Progress& progress)
{
    KeySchedule ks;
    return DecryptStream(source, MakeKey(ks, password), sink, progress);
}

bool EncryptContainer(const ByteSource& source, const Password& password, const EncryptedTrailer& fields,
                      const Sink& sink, const Progress& progress)
{
    KeySchedule ks;
    const KeySchedule* key = MakeKey(ks, password);
    if (!key) return false;
    return EncryptStream(source, key, fields, sink, progress);
}

CryptFileResult CryptFile(const std::string& path, const Password& password, Direction direction,
                          bool noDecryptToWrite, std::string_view description, const Progress& progress)
{
    if (direction == Direction::Encrypt) {
        if (IsEncryptedName(path)) return {};
        return EncryptFile(path, password, noDecryptToWrite, description, progress);
    }
    if (!IsEncryptedName(path)) return {};
    return DecryptFile(path, password, progress);
}

} // namespace telvarin::crypto
