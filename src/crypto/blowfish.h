#pragma once
// The block cipher of every encrypted file: Blowfish (64-bit blocks) in
// electronic-codebook mode, with this system's own block byte order and
// padding. Both are part of the stored file format and must not change:
//
//  - A block is 8 bytes holding two unsigned 32-bit LITTLE-endian words, the
//    left half L (bytes 0-3) and the right half R (bytes 4-7). The published
//    Blowfish test vectors hold once the bytes inside each half are reversed.
//  - The key bytes are mixed into the P-array read as BIG-endian words.
//  - Padding of an n-byte buffer (n > 0): p = 8 - ((n + 1) mod 8) bytes of
//    0x01 (p is 1 to 8), then one byte of value p.
//
// Thread safety: a KeySchedule belongs to one operation; the initial tables
// are constant, so any number of operations may run at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "crypto/blowfish_tables.h"

namespace telvarin::crypto {

class Password;

// Bytes of a key: 1 to kMaxKeyBytes (the length is an 8-bit count). With the
// 16 rounds used here only the first kEffectiveKeyBytes have any effect.
inline constexpr std::size_t kMaxKeyBytes = 255;
inline constexpr std::size_t kEffectiveKeyBytes = 72;
inline constexpr int kDefaultRounds = 16;
inline constexpr std::size_t kBlockBytes = 8;

// The working tables of one key. Only the first rounds + 2 words of p take
// part. Wiped back to the initial tables when destroyed, so no key-dependent
// table outlives its operation. Not copyable: a schedule is never duplicated.
struct KeySchedule {
    std::array<uint32_t, detail::kMaxPWords> p;
    std::array<std::array<uint32_t, 256>, 4> s;
    int rounds = kDefaultRounds;

    KeySchedule(); // initial tables, 16 rounds
    ~KeySchedule();
    KeySchedule(const KeySchedule&) = delete;
    KeySchedule& operator=(const KeySchedule&) = delete;

    // Overwrites the tables with the initial ones (a discarded schedule).
    void Reset() noexcept;
};

// Fills ks from key[0..keyLength). rounds from 2 to 32 is used as
// rounds + rounds % 2; any other value gives 16. Returns false, leaving ks
// holding the initial tables, when the key fails the weak-key test (two equal
// entries inside one S-box) or keyLength is 0 or above kMaxKeyBytes.
bool SetupKey(KeySchedule& ks, const uint8_t* key, std::size_t keyLength, int rounds = kDefaultRounds);

// One block, halves updated in place.
void EncryptBlock(const KeySchedule& ks, uint32_t& l, uint32_t& r) noexcept;
void DecryptBlock(const KeySchedule& ks, uint32_t& l, uint32_t& r) noexcept;

// Every whole 8-byte block of data[0..length), in place, independently of
// each other; the last length % 8 bytes are left untouched. Allocates nothing.
// Several blocks are processed together so that their rounds overlap.
void EncryptBlocks(const KeySchedule& ks, uint8_t* data, std::size_t length) noexcept;
void DecryptBlocks(const KeySchedule& ks, uint8_t* data, std::size_t length) noexcept;

// Number of pad bytes plus the count byte for an n-byte buffer (n > 0): 2 to 9.
constexpr std::size_t PaddingLength(uint64_t n) noexcept { return 8 - (n + 1) % 8 + 1; }

// Appends the pad bytes and the count byte to a non-empty buffer.
void AppendPadding(std::vector<uint8_t>& buffer);

// Whole-buffer operations with a key made from the password (16 rounds).
// EncryptWithPassword: an empty buffer stays empty and the answer is true;
// otherwise pads and enciphers. Answers false, leaving the buffer unchanged,
// when the password makes a weak key (or is empty).
bool EncryptWithPassword(std::vector<uint8_t>& buffer, const Password& password);

// Deciphers and removes the padding as the last byte counts it. An empty
// buffer stays empty. A weak key leaves the buffer exactly as it was (payloads
// stored unenciphered under such a password are read this way). A count byte
// larger than the deciphered length (wrong password or damaged data) empties
// the buffer and answers false; otherwise the answer is true. Whether the
// password was right is decided by the caller's checksum.
bool DecryptWithPassword(std::vector<uint8_t>& buffer, const Password& password);

} // namespace telvarin::crypto
