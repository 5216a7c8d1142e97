#include "crypto/chunk_pass.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "crypto/checksum.h"
#include "crypto/secure_wipe.h"

namespace telvarin::crypto {
namespace {

constexpr std::size_t kMaxSlices = (kChunkBytes + 2 * kBlockBytes) / kSliceBytes + 1;

unsigned WorkerCount()
{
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
    if (encrypt) crc = Crc32(0, data + begin, crcLength);
    if (ks) {
        if (encrypt)
            EncryptBlocks(*ks, data + begin, end - begin);
        else
            DecryptBlocks(*ks, data + begin, end - begin);
    }
    if (!encrypt) crc = Crc32(0, data + begin, crcLength);
    return crc;
}

// A chunk in flight: its buffer, its plan, and its slices with their
// checksums. pending is guarded by the SliceQueue's mutex.
struct Chunk {
    std::vector<uint8_t> buffer;
    ChunkPlan plan;
    unsigned slices = 0;
    std::size_t bounds[kMaxSlices + 1] = {};
    uint32_t crcs[kMaxSlices] = {};
    unsigned pending = 0;

    // Cuts the chunk at block boundaries into slices for `parties` threads
    // (one slice when nobody else can help).
    void Cut(unsigned parties)
    {
        const std::size_t length = plan.cipherLength;
        const std::size_t blocks = length / kBlockBytes;
        slices = parties > 1 ? static_cast<unsigned>(std::min(kMaxSlices, std::max<std::size_t>(1, length / kSliceBytes)))
                             : 1;
        for (unsigned i = 0; i < slices; ++i) bounds[i] = blocks * i / slices * kBlockBytes;
        bounds[slices] = length;
        pending = slices;
    }

    // The chunk's plain bytes appended to crc.
    uint32_t ExtendCrc(uint32_t crc) const
    {
        for (unsigned i = 0; i < slices; ++i) {
            const std::size_t begin = bounds[i];
            const std::size_t end = std::min(bounds[i + 1], plan.crcLength);
            if (end > begin) crc = static_cast<uint32_t>(crc32_combine(crc, crcs[i], static_cast<z_off_t>(end - begin)));
        }
        return crc;
    }
};

// The slices of the chunks in flight, and the threads that cipher them,
// started once per pass. Slices are taken oldest first, whichever chunk they
// belong to. The calling thread queues chunks and waits for them in order,
// taking queued slices itself while it waits. Without threads (none could be
// started, or none were asked for) the calling thread does it all.
class SliceQueue {
public:
    SliceQueue(const KeySchedule* ks, bool encrypt, unsigned threads)
        : ks_(ks), encrypt_(encrypt)
    {
        try {
            for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads: the calling thread does the rest.
        }
    }

    // Slices queued but not started are dropped; those running are finished
    // first, so that no thread touches a buffer after this returns.
    ~SliceQueue()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            tasks_.clear();
        }
        work_.notify_all();
        for (auto& t : threads_) t.join();
    }

    SliceQueue(const SliceQueue&) = delete;
    SliceQueue& operator=(const SliceQueue&) = delete;

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    void Add(Chunk& chunk)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (unsigned i = 0; i < chunk.slices; ++i) tasks_.push_back({&chunk, i});
        }
        if (chunk.slices == 1)
            work_.notify_one();
        else
            work_.notify_all();
    }

    // Returns when every slice of chunk is done.
    void WaitFor(Chunk& chunk)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (chunk.pending > 0) {
            if (tasks_.empty()) {
                done_.wait(lock);
                continue;
            }
            RunFront(lock);
        }
    }

private:
    struct Task {
        Chunk* chunk;
        unsigned slice;
    };

    void Run(const Task& t) const
    {
        Chunk& c = *t.chunk;
        c.crcs[t.slice] = CipherSlice(ks_, encrypt_, c.buffer.data(), c.bounds[t.slice], c.bounds[t.slice + 1],
                                      c.plan.crcLength);
    }

    // Takes the first queued slice and ciphers it with the mutex released;
    // called and returns with the mutex held.
    void RunFront(std::unique_lock<std::mutex>& lock)
    {
        const Task task = tasks_.front();
        tasks_.pop_front();
        lock.unlock();
        Run(task);
        lock.lock();
        if (--task.chunk->pending == 0) done_.notify_all();
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            if (stop_) return;
            RunFront(lock);
        }
    }

    const KeySchedule* ks_;
    bool encrypt_;
    std::mutex mutex_;
    std::condition_variable work_; // slices queued, or stop
    std::condition_variable done_; // a chunk's last slice finished
    std::deque<Task> tasks_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

uint32_t RunChunkPass(const ByteSource& source, const KeySchedule* ks, bool encrypt, const NextChunk& next,
                      const Sink& sink, const ChunkDone& done, std::size_t bufferBytes)
{
    uint32_t crc = 0;
    std::optional<ChunkPlan> plan = next();
    if (!plan) return crc;
    auto checkPlan = [&](const ChunkPlan& p) {
        if (p.cipherLength > bufferBytes || p.readLength + p.padBytes != p.cipherLength || p.crcLength > p.cipherLength ||
            p.emitLength > p.cipherLength)
            throw std::invalid_argument("chunk plan does not fit its buffer");
    };
    checkPlan(*plan);

    std::array<Chunk, kRingChunks> ring;
    struct Wiper {
        std::array<Chunk, kRingChunks>& ring;
        ~Wiper()
        {
            for (auto& c : ring) SecureWipe(c.buffer.data(), c.buffer.size());
        }
    } wiper{ring};
    // Declared after the ring and its wiper, so destroyed first: no thread
    // is left working on a buffer when it is wiped and freed.
    SliceQueue queue(ks, encrypt, bufferBytes >= kParallelMinBytes ? WorkerCount() : 0);
    const unsigned parties = queue.threads() + 1;

    uint64_t queued = 0;
    uint64_t written = 0;
    while (plan || written < queued) {
        while (plan && queued - written < kRingChunks) {
            Chunk& c = ring[queued % kRingChunks];
            if (c.buffer.size() < plan->cipherLength) c.buffer.resize(bufferBytes);
            source.ReadAt(plan->offset, c.buffer.data(), plan->readLength);
            if (plan->padBytes > 0) {
                std::fill_n(c.buffer.data() + plan->readLength, plan->padBytes - 1, uint8_t{0x01});
                c.buffer[plan->readLength + plan->padBytes - 1] = static_cast<uint8_t>(plan->padBytes - 1);
            }
            c.plan = *plan;
            c.Cut(parties);
            queue.Add(c);
            ++queued;
            plan = next();
            if (plan) checkPlan(*plan);
        }
        Chunk& c = ring[written % kRingChunks];
        queue.WaitFor(c);
        crc = c.ExtendCrc(crc);
        if (sink) sink(c.buffer.data(), c.plan.emitLength);
        ++written;
        if (done) done(c.plan);
    }
    return crc;
}

} // namespace telvarin::crypto
