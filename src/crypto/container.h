#pragma once
// The encrypted file container: the single definition of the stored format
// and of the operations that write and read it.
//
// Layout of an encrypted file (n = length of the plain data):
//   payload  0 bytes when n = 0, else n + PaddingLength(n) bytes: the plain
//            data, the pad bytes and the count byte, enciphered (blowfish.h)
//   trailer  kTrailerBytes, not enciphered:
//     0    4  CRC-32 of the plain data (zlib's crc32 from 0), little-endian
//     4    4  reserved, 0
//     8    1  description length L (0-255)
//     9  255  description, Windows-1252; bytes after L are 0
//   264    1  no-decrypt flag: 'S' forbids decrypting to disk, anything else
//             ('N' when written here) allows it
//   265   99  reserved, 0
// The name of an encrypted file is the plain name with "_" appended; a name
// ending in "_" is what makes a file count as encrypted.
//
// Files are read and written in chunks of kChunkBytes, so memory stays
// bounded whatever the file size, and the bytes written are exactly those of
// the whole-file algorithm. Large chunks are enciphered on every core.
// Every function may run on any thread; nothing is shared between calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/file_ops.h"
#include "crypto/password.h"

namespace telvarin::crypto {

inline constexpr std::size_t kTrailerBytes = 364;
inline constexpr std::size_t kMaxDescriptionBytes = 255;
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20; // a multiple of the block size
inline constexpr uint8_t kNoDecryptYes = 'S';
inline constexpr uint8_t kNoDecryptNo = 'N';

using fileops::FileError;

struct EncryptedTrailer {
    uint32_t checksum = 0;
    std::string description; // Windows-1252 bytes; longer text is cut to 255
    bool noDecrypt = false;

    std::array<uint8_t, kTrailerBytes> Serialize() const;
    static EncryptedTrailer Parse(const uint8_t* bytes); // kTrailerBytes bytes
};

bool IsEncryptedName(std::string_view name);

// Names of fewer than 2 characters come back unchanged, as do names not
// ending in "_"; others lose their final "_".
std::string PlainName(std::string_view name);

// Called after each chunk with the bytes done and the total of the pass.
using Progress = std::function<void(uint64_t done, uint64_t total)>;

// Receives output bytes in order.
using Sink = std::function<void(const uint8_t* data, std::size_t n)>;

// Random access to the bytes of a container or plain file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes at offset; throws FileError when it cannot.
    virtual void ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    void ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const override;

private:
    const uint8_t* data_;
    std::size_t size_;
};

// Whether opening a file may go through a symbolic link.
enum class Links { Follow, Refuse };

// An open regular file read with pread; the descriptor is closed with the
// object. Opening never blocks (a FIFO or a device is refused, not waited
// on) and refuses anything that is not a regular file, with a FileError of
// code 0 that says what it is; Links::Refuse also refuses a symbolic link
// (ELOOP).
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path, Links links = Links::Follow); // throws FileError
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t Size() const override { return size_; }
    unsigned Mode() const { return mode_; }
    fileops::Ownership Owner() const { return owner_; }
    uint64_t LinkCount() const { return links_; } // names of the file (hard links)
    void ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const override;

    // True when the file's size or modification time is no longer what it
    // was when opened: someone wrote to it meanwhile, and bytes read may be
    // incomplete. A file that cannot be examined counts as changed.
    bool ChangedSinceOpened() const;

    // From now on, large reads give their pages back to the system once read:
    // for a file read once and then deleted or replaced, so that it does not
    // crowd other files out of the page cache. The file itself is unchanged.
    void DropPagesOnceRead() { dropPages_ = true; }

private:
    // Reads smaller than this (trailers, single blocks) keep their pages.
    static constexpr std::size_t kDropPagesMinBytes = std::size_t{64} << 10;
    void ReadFully(uint64_t offset, uint8_t* buffer, std::size_t n) const;

    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    unsigned mode_ = 0;
    fileops::Ownership owner_{};
    uint64_t links_ = 1;
    int64_t mtimeSeconds_ = 0;
    long mtimeNanoseconds_ = 0;
    bool dropPages_ = false;
};

// What a read of a container found.
struct OpenResult {
    std::vector<uint8_t> plain; // the plain bytes (in-memory reads only)
    std::string description;    // trailer's description, Windows-1252
    bool noDecrypt = false;     // trailer flag is 'S'
    bool checksumMatched = false;
    bool hasTrailer = false;    // false for a file shorter than the trailer
    uint32_t storedChecksum = 0;
    uint64_t payloadBytes = 0;
    uint64_t plainBytes = 0;    // bytes handed to the sink / in plain
};

// The whole container in memory: pictures and the file-request service.
// Writes nothing. A file shorter than the trailer fails the checksum test.
OpenResult OpenContainer(const std::string& path, const Password& password); // throws FileError
OpenResult OpenContainerBytes(const uint8_t* data, std::size_t size, const Password& password);

// The trailer alone (no password needed).
OpenResult ReadContainerInfo(const ByteSource& source);

// How many plain bytes the checksum pass would hand over with password: the
// payload less the pad count found in its last block and the count's byte
// (the whole payload for a password that makes no key). Reads the trailer's
// place and the last block only, so it answers at once whatever the size; it
// cannot tell a wrong password, which gives some other length or nothing.
// Nothing for a file shorter than the trailer or a count that runs past the
// payload (a wrong password or damage: never a match). Throws FileError when
// the source cannot be read.
std::optional<uint64_t> PlainLengthOf(const ByteSource& source, const Password& password);

// Streams the plain bytes of a container to sink (null: verify only) in
// bounded memory. The bytes handed over are those OpenContainer would give,
// but they are handed over before the checksum is known: a sink that keeps
// them must discard them unless checksumMatched.
OpenResult DecryptContainer(const ByteSource& source, const Password& password, const Sink& sink,
                            const Progress& progress = {});

// Enciphers all of source into sink as a container with the given trailer
// fields (its checksum is computed). False, with nothing written, when the
// password makes a weak key or is empty.
bool EncryptContainer(const ByteSource& source, const Password& password, const EncryptedTrailer& fields,
                      const Sink& sink, const Progress& progress = {});

enum class Direction { Encrypt, Decrypt };

// What CryptFile or RekeyFile did; resultName is set only for Done.
enum class CryptOutcome {
    Done,           // new file written, source deleted (re-key: the container replaced)
    NotApplicable,  // name already encrypted (encrypt) or not encrypted (decrypt, re-key): nothing done
    WeakKey,        // the password to write with fails the weak-key test (or is empty): nothing written
    WrongPassword,  // checksum mismatch: nothing written, source untouched
    NoDecrypt,      // the trailer forbids decrypting to disk: nothing written
    SourceKept,     // new file written, but the source could not be deleted (read-only mark...)
    NoPlainName,    // a file named "_" has no plain name of its own: refused
    SymbolicLink,   // the name is a symbolic link: refused, nothing read or written
    HardLinked,     // the file has other names, which would keep its old bytes: refused
    TargetExists,   // a file has the name to be written and replacing it was not asked for
    TargetReadOnly, // a marked file has the name to be written (for a re-key, the container itself)
    SourceChanged,  // the source changed while it was read: the new file was discarded, the source kept
};

struct CryptFileResult {
    CryptOutcome outcome = CryptOutcome::NotApplicable;
    std::string resultName; // path of the new file when Done, else empty
    // Outputs for the viewer state; valid when reported is true.
    bool reported = false;
    std::string description;
    bool noDecrypt = false;
    bool wrongPassword = false;
};

// Encrypts path into path + "_" or decrypts path into its plain name, then
// deletes the source. The new file is written crash-safely (file_ops.h) and
// gets the source's owner and group (where the system allows it) and its
// permission bits plus the owner's write bit. A decryption gives its plain
// bytes a final name only after the checksum matched. description and
// noDecryptToWrite are used when encrypting only. Throws FileError when a file
// cannot be read or written, or is not a regular file; nothing is deleted then.
//
// Refused before anything is read (outcome says which): a symbolic link
// (encrypting it would leave the file it points to in plain); for an
// encryption, a file with other hard links (they would keep the plain bytes);
// a file marked read-only in the way of the new name (never replaced); and,
// with inTheWay Refuse, any file in the way. With Replace, the viewer's rule,
// another file in the way is replaced. The source is checked again after the
// pass: when its size or modification time changed meanwhile, the new file is
// discarded and the source kept (SourceChanged).
CryptFileResult CryptFile(const std::string& path, const Password& password, Direction direction,
                          bool noDecryptToWrite, std::string_view description = {}, const Progress& progress = {},
                          fileops::InTheWay inTheWay = fileops::InTheWay::Replace);

// Re-encrypts one container with a new password in one streamed pass: its
// payload is deciphered chunk by chunk with the old password and enciphered
// at once with the new one into a hidden temporary file beside it, which
// replaces the container (same name, owner, group and mode) only when the old
// checksum matched and the container did not change meanwhile. No plain byte
// reaches the disk, and a kill at any moment leaves the old container or the
// new one. The new container's bytes are those that decrypting to disk and
// encrypting again would give: flag "N", an empty description.
//
// The reported outputs are those the viewer keeps after the two steps of a
// change of password: the new container's (empty description, flag clear, no
// wrong password) when Done, else the old container's when it was read.
// Outcomes: Done; NotApplicable (name not encrypted); WeakKey (newPassword
// makes no key); WrongPassword; NoDecrypt; SymbolicLink; HardLinked (the other
// names would keep the old password); TargetReadOnly (the container is marked:
// never replaced); SourceChanged. Throws FileError as CryptFile does.
CryptFileResult RekeyFile(const std::string& path, const Password& oldPassword, const Password& newPassword,
                          const Progress& progress = {});

} // namespace telvarin::crypto
