#pragma once
// The threads of a whole-file pass: a source read a chunk at a time, each
// chunk enciphered or deciphered in place on every core with the CRC-32 of
// its plain bytes taken while they are hot, and the chunks handed to a sink
// in order. The container's encryption, decryption, re-key and streamed
// decryption all run on it; it knows nothing of the stored format beyond the
// block size.
//
// Up to kRingChunks chunks are in flight. The calling thread reads each
// chunk into a free buffer and queues it cut into slices of about
// kSliceBytes; one worker per core (at most kMaxWorkers, started once per
// pass) takes slices oldest first, whichever chunk they belong to. The
// calling thread hands finished chunks to the sink in order and, while it
// waits for one, ciphers queued slices itself. So neither the disk nor the
// cores wait for each other at a chunk boundary, and a worker held up by
// other work on the machine holds up one slice, not the pass.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "crypto/blowfish.h"
#include "crypto/container.h"

namespace telvarin::crypto {

inline constexpr std::size_t kRingChunks = 4;
inline constexpr std::size_t kSliceBytes = std::size_t{256} << 10;
inline constexpr unsigned kMaxWorkers = 8;
// Buffers smaller than this are ciphered on the calling thread alone:
// starting threads would cost more than they save.
inline constexpr std::size_t kParallelMinBytes = std::size_t{512} << 10;

// One chunk of a pass, in bytes: cipherLength bytes are read at offset
// (readLength of them from the source, then padBytes of padding: padBytes - 1
// bytes 0x01 and the count byte padBytes - 1) and ciphered in whole blocks (a
// partial last block is left as it is); the first crcLength of them are the
// plain bytes the checksum covers and the first emitLength are handed to the
// sink. cipherLength is readLength + padBytes and at most the pass's buffer
// size, and crcLength and emitLength are at most cipherLength; a plan that
// breaks this stops the pass with std::invalid_argument.
struct ChunkPlan {
    uint64_t offset = 0;
    std::size_t readLength = 0;
    std::size_t cipherLength = 0;
    std::size_t crcLength = 0;
    std::size_t emitLength = 0;
    std::size_t padBytes = 0;
};

// The next chunk to read, or nothing at the end of the pass. Called on the
// calling thread, in order.
using NextChunk = std::function<std::optional<ChunkPlan>()>;

// Called on the calling thread after a chunk was handed to the sink, in order.
using ChunkDone = std::function<void(const ChunkPlan&)>;

// Runs a pass: with encrypt, the plain bytes read are checksummed and then
// enciphered; otherwise deciphered and then checksummed. A null key leaves the
// bytes as read (a decryption with a password that makes no key). sink may be
// null (a pass that only checks). bufferBytes is the size of each chunk
// buffer. Returns the CRC-32 (zlib's, from 0) of the plain bytes of all
// chunks.
//
// An exception from the source, next, the sink or done stops the pass and
// propagates: no chunk after it reaches the sink, no thread is left running,
// and the buffers are wiped before they are freed, as they are at the end.
uint32_t RunChunkPass(const ByteSource& source, const KeySchedule* ks, bool encrypt, const NextChunk& next,
                      const Sink& sink, const ChunkDone& done, std::size_t bufferBytes);

} // namespace telvarin::crypto
