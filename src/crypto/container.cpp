#include "crypto/container.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "crypto/blowfish.h"
#include "crypto/checksum.h"
#include "crypto/chunk_pass.h"
#include "crypto/secure_wipe.h"

namespace telvarin::crypto {
namespace {

constexpr std::size_t kChecksumOffset = 0;
constexpr std::size_t kDescriptionLengthOffset = 8;
constexpr std::size_t kDescriptionOffset = 9;
constexpr std::size_t kNoDecryptOffset = 264;

uint32_t ReadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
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

// How many plain bytes the payload holds, as the whole-file algorithm counts
// them: the payload less the pad count and its byte (all of it with no key).
// Nothing when the count runs past the data: a wrong password or damage,
// never a match.
std::optional<uint64_t> PlainLength(const ByteSource& source, const KeySchedule* ks, uint64_t payload)
{
    if (payload == 0 || !ks) return payload;
    const uint64_t count = LastPayloadByte(source, ks, payload);
    if (count + 1 > payload) return std::nullopt;
    return payload - count - 1;
}

// The plain bytes of a container's payload as a source, deciphered as they
// are asked for, exactly as DecryptStream hands them over (whole blocks
// deciphered, a damaged payload's partial last block as it stands). Plain
// bytes land only in the caller's buffer and a wiped scratch block.
class PlainView final : public ByteSource {
public:
    PlainView(const ByteSource& container, const KeySchedule* ks, uint64_t payload, uint64_t plainLength)
        : container_(container), ks_(ks), payload_(payload), plainLength_(plainLength)
    {
    }

    uint64_t Size() const override { return plainLength_; }

    void ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const override
    {
        if (offset > plainLength_ || n > plainLength_ - offset) throw FileError("<plain view>", EIO, "read past the end");
        while (n > 0) {
            const uint64_t blockStart = offset / kBlockBytes * kBlockBytes;
            const std::size_t skip = static_cast<std::size_t>(offset - blockStart);
            if (skip == 0 && n >= kBlockBytes) {
                // Whole blocks straight into the buffer; they lie inside the
                // payload because the plain bytes do.
                const std::size_t whole = n / kBlockBytes * kBlockBytes;
                container_.ReadAt(offset, buffer, whole);
                if (ks_) DecryptBlocks(*ks_, buffer, whole);
                buffer += whole;
                offset += whole;
                n -= whole;
                continue;
            }
            uint8_t block[kBlockBytes];
            const std::size_t have = static_cast<std::size_t>(std::min<uint64_t>(kBlockBytes, payload_ - blockStart));
            container_.ReadAt(blockStart, block, have);
            if (ks_) DecryptBlocks(*ks_, block, have); // a partial block stays as it is
            const std::size_t take = std::min(n, have - skip);
            std::memcpy(buffer, block + skip, take);
            SecureWipe(block, sizeof block);
            buffer += take;
            offset += take;
            n -= take;
        }
    }

private:
    const ByteSource& container_;
    const KeySchedule* ks_;
    uint64_t payload_;
    uint64_t plainLength_;
};

OpenResult DecryptStream(const ByteSource& source, const KeySchedule* ks, const Sink& sink, const Progress& progress)
{
    OpenResult r = TrailerOnly(source);
    if (!r.hasTrailer) return r;
    const uint64_t payload = r.payloadBytes;
    const std::optional<uint64_t> plain = PlainLength(source, ks, payload);
    if (!plain) return r;
    const uint64_t plainLength = *plain;

    uint64_t offset = 0;
    auto next = [&]() -> std::optional<ChunkPlan> {
        if (offset >= plainLength) return std::nullopt;
        const uint64_t wanted = std::min<uint64_t>(offset + kChunkBytes, plainLength);
        // Whole blocks as far as the payload has them; a damaged payload's
        // partial last block is read and passed on as it stands.
        const uint64_t end = std::min<uint64_t>(payload, (wanted + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
        ChunkPlan plan;
        plan.offset = offset;
        plan.readLength = plan.cipherLength = static_cast<std::size_t>(end - offset);
        plan.crcLength = plan.emitLength = static_cast<std::size_t>(wanted - offset);
        offset = end;
        return plan;
    };
    uint64_t handed = 0;
    auto done = [&](const ChunkPlan& plan) {
        handed += plan.emitLength;
        if (progress) progress(handed, plainLength);
    };
    const std::size_t bufferBytes = static_cast<std::size_t>(std::min<uint64_t>(payload, kChunkBytes + kBlockBytes));
    const uint32_t crc = RunChunkPass(source, ks, false, next, sink, done, bufferBytes);
    r.plainBytes = plainLength;
    r.checksumMatched = crc == r.storedChecksum;
    return r;
}

// Enciphers all of source into sink followed by the trailer (its checksum
// filled in). Returns the checksum of the plain bytes, or nothing, with
// nothing written, when there are bytes to encipher and no key.
std::optional<uint32_t> EncryptStream(const ByteSource& source, const KeySchedule* ks, EncryptedTrailer trailer,
                                      const Sink& sink, const Progress& progress)
{
    const uint64_t size = source.Size();
    if (size > 0 && !ks) return std::nullopt;
    uint64_t offset = 0;
    auto next = [&]() -> std::optional<ChunkPlan> {
        if (offset >= size) return std::nullopt;
        ChunkPlan plan;
        plan.offset = offset;
        plan.readLength = plan.crcLength = static_cast<std::size_t>(std::min<uint64_t>(kChunkBytes, size - offset));
        offset += plan.readLength;
        if (offset == size) plan.padBytes = PaddingLength(size);
        plan.cipherLength = plan.emitLength = plan.readLength + plan.padBytes;
        return plan;
    };
    uint64_t read = 0;
    auto done = [&](const ChunkPlan& plan) {
        read += plan.readLength;
        if (progress) progress(read, size);
    };
    const std::size_t bufferBytes = static_cast<std::size_t>(std::min<uint64_t>(size, kChunkBytes)) + 2 * kBlockBytes;
    const uint32_t crc = RunChunkPass(source, ks, true, next, sink, done, bufferBytes);
    trailer.checksum = crc;
    const auto bytes = trailer.Serialize();
    sink(bytes.data(), bytes.size());
    return crc;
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

CryptFileResult Refused(CryptOutcome outcome)
{
    CryptFileResult out;
    out.outcome = outcome;
    return out;
}

// Whether a new file may take the name target; nothing when it may. A marked
// file there is never replaced; any other is, unless refusing was asked for.
std::optional<CryptOutcome> TargetBlocked(const std::string& target, fileops::InTheWay inTheWay)
{
    if (fileops::MarkedFileInTheWay(target)) return CryptOutcome::TargetReadOnly;
    struct stat st {};
    if (inTheWay == fileops::InTheWay::Refuse && lstat(target.c_str(), &st) == 0) return CryptOutcome::TargetExists;
    return std::nullopt;
}

// Gives the finished new file its name, unless the source changed during the
// pass (the new file is then discarded). Nothing when committed.
std::optional<CryptOutcome> CommitUnlessChanged(fileops::AtomicWriter& writer, const FileSource& source, fileops::InTheWay inTheWay)
{
    if (source.ChangedSinceOpened()) {
        writer.Abandon();
        return CryptOutcome::SourceChanged;
    }
    try {
        writer.Commit(inTheWay);
    } catch (const FileError& e) {
        // Someone took the name after it was checked.
        if (inTheWay == fileops::InTheWay::Refuse && e.code() == EEXIST) return CryptOutcome::TargetExists;
        throw;
    }
    return std::nullopt;
}

CryptFileResult EncryptFile(const std::string& path, const Password& password, bool noDecrypt,
                            std::string_view description, const Progress& progress, fileops::InTheWay inTheWay)
{
    if (fileops::IsSymbolicLink(path)) return Refused(CryptOutcome::SymbolicLink);
    FileSource source(path, Links::Refuse);
    if (source.LinkCount() > 1) return Refused(CryptOutcome::HardLinked);
    KeySchedule ks;
    const KeySchedule* key = MakeKey(ks, password);
    // An empty file needs no key, but an empty or weak password still makes
    // no container: it could never be told apart from a wrong one.
    if (!key) return Refused(CryptOutcome::WeakKey);
    const std::string target = path + "_";
    if (auto blocked = TargetBlocked(target, inTheWay)) return Refused(*blocked);

    EncryptedTrailer trailer;
    trailer.description = std::string(description.substr(0, kMaxDescriptionBytes));
    trailer.noDecrypt = noDecrypt;
    fileops::AtomicWriter writer(target, NewFileMode(source.Mode()), source.Owner());
    source.DropPagesOnceRead(); // deleted once the new file is complete
    EncryptStream(source, key, trailer, [&](const uint8_t* d, std::size_t n) { writer.Write(d, n); }, progress);
    if (auto refused = CommitUnlessChanged(writer, source, inTheWay)) return Refused(*refused);

    CryptFileResult out;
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

// Verifies without writing whenever the outcome is likely to be a refusal,
// so that no bytes of a refused file are written at all: when the trailer
// forbids decryption, or the padding does not look like this system's
// (nearly always the case with a wrong password). Reports into out and
// answers the refusal, or nothing when the pass that writes may go ahead.
std::optional<CryptOutcome> VerifyFirst(const FileSource& source, const KeySchedule* key, const OpenResult& info,
                                        const Progress& progress, CryptFileResult& out)
{
    if (info.hasTrailer && !info.noDecrypt && PaddingLooksRight(source, key, info.payloadBytes)) return std::nullopt;
    const OpenResult verified = DecryptStream(source, key, {}, progress);
    Report(out, verified);
    if (!verified.checksumMatched) return CryptOutcome::WrongPassword;
    if (verified.noDecrypt) return CryptOutcome::NoDecrypt;
    return std::nullopt;
}

CryptFileResult DecryptFile(const std::string& path, const Password& password, const Progress& progress,
                            fileops::InTheWay inTheWay)
{
    const std::string name = fileops::NameOf(path);
    const std::string plainName = PlainName(name);
    if (plainName == name) return Refused(CryptOutcome::NoPlainName);
    const std::string target = fileops::FolderOf(path) + plainName;
    if (fileops::IsSymbolicLink(path)) return Refused(CryptOutcome::SymbolicLink);
    FileSource source(path, Links::Refuse);
    if (auto blocked = TargetBlocked(target, inTheWay)) return Refused(*blocked);

    KeySchedule ks;
    const KeySchedule* key = MakeKey(ks, password);
    CryptFileResult out;
    if (auto refused = VerifyFirst(source, key, TrailerOnly(source), progress, out)) {
        out.outcome = *refused;
        return out;
    }

    fileops::AtomicWriter writer(target, NewFileMode(source.Mode()), source.Owner());
    source.DropPagesOnceRead(); // deleted once the new file is complete
    const OpenResult r =
        DecryptStream(source, key, [&](const uint8_t* d, std::size_t n) { writer.Write(d, n); }, progress);
    Report(out, r);
    if (!r.checksumMatched) {
        writer.Abandon();
        out.outcome = CryptOutcome::WrongPassword;
        return out;
    }
    if (auto refused = CommitUnlessChanged(writer, source, inTheWay)) {
        out.outcome = *refused;
        return out;
    }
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

FileSource::FileSource(const std::string& path, Links links)
    : path_(path)
{
    // Non-blocking, so that a FIFO or a device is refused below rather than
    // waited on; reads of a regular file never block anyway.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    fd_ = open(path.c_str(), flags);
    if (fd_ < 0) throw FileError(path, errno);
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        const int err = errno;
        close(fd_);
        throw FileError(path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd_);
        throw fileops::NotRegularFile(path, st.st_mode);
    }
    size_ = static_cast<uint64_t>(st.st_size);
    mode_ = st.st_mode;
    owner_ = {st.st_uid, st.st_gid};
    links_ = st.st_nlink;
    mtimeSeconds_ = st.st_mtim.tv_sec;
    mtimeNanoseconds_ = st.st_mtim.tv_nsec;
}

FileSource::~FileSource()
{
    if (fd_ >= 0) close(fd_);
}

bool FileSource::ChangedSinceOpened() const
{
    struct stat st {};
    if (fstat(fd_, &st) != 0) return true;
    return static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != mtimeSeconds_ ||
           st.st_mtim.tv_nsec != mtimeNanoseconds_;
}

void FileSource::ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const
{
    if (dropPages_ && n >= kDropPagesMinBytes) {
        const uint64_t start = offset;
        const std::size_t length = n;
        ReadFully(offset, buffer, n);
        // Only advice: the bytes are read whatever the system makes of it.
        posix_fadvise(fd_, static_cast<off_t>(start), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
        return;
    }
    ReadFully(offset, buffer, n);
}

void FileSource::ReadFully(uint64_t offset, uint8_t* buffer, std::size_t n) const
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

namespace {

// The whole-file algorithm on a buffer holding the file, which becomes the
// plain data in place (no second copy of a large file).
OpenResult OpenBuffer(std::vector<uint8_t> file, const Password& password)
{
    ExcludeFromDumps(file.data(), file.size());
    OpenResult r;
    if (file.size() < kTrailerBytes) {
        SecureWipe(file.data(), file.size());
        return r;
    }
    const auto trailer = EncryptedTrailer::Parse(file.data() + file.size() - kTrailerBytes);
    r.hasTrailer = true;
    r.description = trailer.description;
    r.noDecrypt = trailer.noDecrypt;
    r.storedChecksum = trailer.checksum;
    r.payloadBytes = file.size() - kTrailerBytes;
    file.resize(r.payloadBytes);
    const bool countFits = DecryptWithPassword(file, password);
    r.plain = std::move(file);
    r.plainBytes = r.plain.size();
    r.checksumMatched = countFits && Crc32(0, r.plain.data(), r.plain.size()) == trailer.checksum;
    return r;
}

} // namespace

OpenResult OpenContainerBytes(const uint8_t* data, std::size_t size, const Password& password)
{
    return OpenBuffer(std::vector<uint8_t>(data, data + size), password);
}

OpenResult OpenContainer(const std::string& path, const Password& password)
{
    FileSource source(path);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(source.Size()));
    source.ReadAt(0, bytes.data(), bytes.size());
    return OpenBuffer(std::move(bytes), password);
}

OpenResult ReadContainerInfo(const ByteSource& source) { return TrailerOnly(source); }

std::optional<uint64_t> PlainLengthOf(const ByteSource& source, const Password& password)
{
    const OpenResult trailer = TrailerOnly(source);
    if (!trailer.hasTrailer) return std::nullopt;
    KeySchedule ks;
    return PlainLength(source, MakeKey(ks, password), trailer.payloadBytes);
}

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
    return EncryptStream(source, key, fields, sink, progress).has_value();
}

CryptFileResult CryptFile(const std::string& path, const Password& password, Direction direction,
                          bool noDecryptToWrite, std::string_view description, const Progress& progress,
                          fileops::InTheWay inTheWay)
{
    if (direction == Direction::Encrypt) {
        if (IsEncryptedName(path)) return {};
        return EncryptFile(path, password, noDecryptToWrite, description, progress, inTheWay);
    }
    if (!IsEncryptedName(path)) return {};
    return DecryptFile(path, password, progress, inTheWay);
}

CryptFileResult RekeyFile(const std::string& path, const Password& oldPassword, const Password& newPassword,
                          const Progress& progress)
{
    if (!IsEncryptedName(path)) return {};
    KeySchedule newKs;
    const KeySchedule* newKey = MakeKey(newKs, newPassword);
    if (!newKey) return Refused(CryptOutcome::WeakKey);
    if (fileops::IsSymbolicLink(path)) return Refused(CryptOutcome::SymbolicLink);
    FileSource source(path, Links::Refuse);
    if (source.LinkCount() > 1) return Refused(CryptOutcome::HardLinked);
    // The new container takes the old one's name: the read-only rule keeps it.
    if (fileops::IsMarked(source.Mode())) return Refused(CryptOutcome::TargetReadOnly);

    KeySchedule oldKs;
    const KeySchedule* oldKey = MakeKey(oldKs, oldPassword);
    const OpenResult info = TrailerOnly(source);
    CryptFileResult out;
    if (auto refused = VerifyFirst(source, oldKey, info, progress, out)) {
        out.outcome = *refused;
        return out;
    }
    // The old container's outputs; whether its checksum matches is known
    // only at the end of the pass.
    out.reported = true;
    out.description = info.description;
    out.noDecrypt = info.noDecrypt;
    out.wrongPassword = true;
    const std::optional<uint64_t> plainLength = PlainLength(source, oldKey, info.payloadBytes);
    if (!plainLength) {
        out.outcome = CryptOutcome::WrongPassword;
        return out;
    }

    const PlainView plain(source, oldKey, info.payloadBytes, *plainLength);
    fileops::AtomicWriter writer(path, NewFileMode(source.Mode()), source.Owner());
    source.DropPagesOnceRead(); // replaced once the new container is complete
    const std::optional<uint32_t> crc = EncryptStream(
        plain, newKey, EncryptedTrailer{}, [&](const uint8_t* d, std::size_t n) { writer.Write(d, n); }, progress);
    if (!crc || *crc != info.storedChecksum) {
        writer.Abandon();
        out.outcome = CryptOutcome::WrongPassword;
        return out;
    }
    out.wrongPassword = false;
    if (auto refused = CommitUnlessChanged(writer, source, fileops::InTheWay::Replace)) {
        out.outcome = *refused;
        return out;
    }
    out.outcome = CryptOutcome::Done;
    out.resultName = path;
    out.description.clear();
    out.noDecrypt = false;
    out.wrongPassword = false;
    return out;
}

} // namespace telvarin::crypto
