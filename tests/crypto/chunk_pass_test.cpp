// The whole-file pass's threads on their own: chunks come back in order and
// equal to the cipher of the whole buffer, the checksum covers exactly the
// plain bytes, and an error in the middle stops the pass at once.

#include "crypto/chunk_pass.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "crypto/blowfish.h"
#include "test_util.h"

using namespace telvarin::crypto;
using telvarin::crypto::test::Pattern;

namespace {

// Chunks small enough that a few megabytes make many of them, large enough
// for the pass to cut them into slices for the worker threads.
constexpr std::size_t kTestChunk = kParallelMinBytes + 3 * kBlockBytes;

// Plans chunks of kTestChunk bytes over size bytes, the last one shorter.
NextChunk PlanChunks(uint64_t size)
{
    return [size, offset = uint64_t{0}]() mutable -> std::optional<ChunkPlan> {
        if (offset >= size) return std::nullopt;
        ChunkPlan plan;
        plan.offset = offset;
        plan.readLength = plan.cipherLength = plan.crcLength = plan.emitLength =
            static_cast<std::size_t>(std::min<uint64_t>(kTestChunk, size - offset));
        offset += plan.readLength;
        return plan;
    };
}

class ChunkPass : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetupKey(ks, reinterpret_cast<const uint8_t*>("chunk-pass"), 10)); }
    KeySchedule ks;
};

// A source that fails when asked for the chunk at failAt.
class FailingSource final : public ByteSource {
public:
    FailingSource(const std::vector<uint8_t>& bytes, uint64_t failAt) : inner_(bytes.data(), bytes.size()), failAt_(failAt) {}
    uint64_t Size() const override { return inner_.Size(); }
    void ReadAt(uint64_t offset, uint8_t* buffer, std::size_t n) const override
    {
        if (offset == failAt_) throw FileError("<test>", EIO);
        inner_.ReadAt(offset, buffer, n);
    }

private:
    MemorySource inner_;
    uint64_t failAt_;
};

} // namespace

TEST_F(ChunkPass, ChunksComeBackInOrderAsTheWholeBufferCipher)
{
    // Many chunks in flight at once, the last one short of a whole block.
    const std::vector<uint8_t> plain = Pattern(9 * kTestChunk + 8 * 1000 + 5, 21);
    std::vector<uint8_t> whole = plain;
    EncryptBlocks(ks, whole.data(), whole.size());

    std::vector<uint8_t> out;
    std::vector<uint64_t> doneOffsets;
    const MemorySource source(plain.data(), plain.size());
    const uint32_t crc = RunChunkPass(
        source, &ks, true, PlanChunks(plain.size()), [&](const uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); },
        [&](const ChunkPlan& p) {
            doneOffsets.push_back(p.offset);
            EXPECT_EQ(out.size(), p.offset + p.emitLength) << "done comes after the chunk reached the sink";
        },
        kTestChunk);
    EXPECT_EQ(out, whole);
    EXPECT_EQ(crc, crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    ASSERT_EQ(doneOffsets.size(), 10u);
    for (std::size_t i = 0; i < doneOffsets.size(); ++i) EXPECT_EQ(doneOffsets[i], i * kTestChunk);

    // And back, the checksum now taken after deciphering.
    std::vector<uint8_t> back;
    const MemorySource cipher(out.data(), out.size());
    const uint32_t crcBack = RunChunkPass(
        cipher, &ks, false, PlanChunks(out.size()), [&](const uint8_t* d, std::size_t n) { back.insert(back.end(), d, d + n); },
        {}, kTestChunk);
    EXPECT_EQ(back, plain);
    EXPECT_EQ(crcBack, crc);
}

TEST_F(ChunkPass, PaddingAndTheChecksumCoverWhatThePlanSays)
{
    // One chunk: 13 bytes read, 3 bytes of padding, 10 bytes checksummed
    // and 12 handed over.
    const std::vector<uint8_t> plain = Pattern(13, 4);
    const MemorySource source(plain.data(), plain.size());
    bool given = false;
    NextChunk next = [&]() -> std::optional<ChunkPlan> {
        if (given) return std::nullopt;
        given = true;
        ChunkPlan p;
        p.readLength = 13;
        p.padBytes = 3;
        p.cipherLength = 16;
        p.crcLength = 10;
        p.emitLength = 12;
        return p;
    };
    std::vector<uint8_t> out;
    const uint32_t crc = RunChunkPass(source, &ks, true, next,
                                      [&](const uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); }, {}, 16);
    std::vector<uint8_t> expected = plain;
    expected.insert(expected.end(), {0x01, 0x01, 0x02});
    EncryptBlocks(ks, expected.data(), expected.size());
    expected.resize(12);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(crc, crc32(0, plain.data(), 10));
}

// An error while a chunk is read, or while one is handed over, stops the
// pass: the sink has seen exactly the chunks before, in order, and never
// anything after; the error reaches the caller.
struct FailureCase {
    const char* name;
    std::size_t failingChunk;
    bool inSink; // else in the source
};

class StopsAtTheFailure : public ChunkPass, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StopsAtTheFailure, NothingAfterIt)
{
    const FailureCase& c = GetParam();
    const std::vector<uint8_t> plain = Pattern(8 * kTestChunk, 5);
    const FailingSource source(plain, c.inSink ? plain.size() : c.failingChunk * kTestChunk);
    std::vector<uint8_t> out;
    std::size_t calls = 0;
    auto sink = [&](const uint8_t* d, std::size_t n) {
        if (c.inSink && calls == c.failingChunk) throw FileError("<test sink>", ENOSPC);
        ++calls;
        out.insert(out.end(), d, d + n);
    };
    EXPECT_THROW(RunChunkPass(source, &ks, true, PlanChunks(plain.size()), sink, {}, kTestChunk), FileError);
    // The source's error is raised when the chunk is read, which is up to
    // kRingChunks - 1 chunks ahead of the sink.
    if (c.inSink) {
        EXPECT_EQ(calls, c.failingChunk);
    } else {
        EXPECT_LE(calls, c.failingChunk);
        EXPECT_GE(calls + kRingChunks, c.failingChunk + 1);
    }
    std::vector<uint8_t> expected(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(calls * kTestChunk));
    EncryptBlocks(ks, expected.data(), expected.size());
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(ChunkPass, StopsAtTheFailure,
                         ::testing::Values(FailureCase{"SourceFailsFirst", 0, false},
                                           FailureCase{"SourceFailsMidway", 5, false},
                                           FailureCase{"SinkFailsFirst", 0, true},
                                           FailureCase{"SinkFailsMidway", 3, true},
                                           FailureCase{"SinkFailsAtTheLast", 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChunkPass, PlanLargerThanTheBufferIsRefused)
{
    const std::vector<uint8_t> plain = Pattern(64, 6);
    const MemorySource source(plain.data(), plain.size());
    bool sinkCalled = false;
    EXPECT_THROW(RunChunkPass(source, &ks, true, PlanChunks(plain.size()),
                              [&](const uint8_t*, std::size_t) { sinkCalled = true; }, {}, 32),
                 std::invalid_argument);
    EXPECT_FALSE(sinkCalled);
}
