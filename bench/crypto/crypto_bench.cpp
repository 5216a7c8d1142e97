// Block-pass throughput of the cipher against OpenSSL's Blowfish ECB (legacy
// provider) on the same buffer and key, plus the container pipeline (cipher
// and checksum on every core) and the key set-up.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "crypto/blowfish.h"
#include "crypto/container.h"
#include "crypto/password.h"

using namespace telvarin::crypto;

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// With --benchmark_repetitions, the fastest repetition is reported too: on a
// machine shared with other work it is the figure least disturbed by others.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
const char kKey[] = "benchmark-pass16"; // 16 bytes, OpenSSL's default Blowfish key length

std::vector<uint8_t> Buffer(std::size_t n)
{
    std::vector<uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return b;
}

void Schedule(KeySchedule& ks) { SetupKey(ks, reinterpret_cast<const uint8_t*>(kKey), 16); }

// OpenSSL's Blowfish keeps the published big-endian halves; ours are
// little-endian. Byte-swapping the halves around one pass lets the two be
// checked against each other before anything is timed.
void SwapHalves(uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

struct OpenSsl {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();

    bool Init(bool encrypt)
    {
        if (!cipher) return false;
        if (EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(kKey), nullptr, encrypt ? 1 : 0,
                               nullptr) != 1)
            return false;
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        return true;
    }
    bool Run(uint8_t* data, std::size_t n)
    {
        int out = 0;
        return EVP_CipherUpdate(ctx, data, &out, data, static_cast<int>(n)) == 1 && std::size_t(out) == n;
    }
    ~OpenSsl()
    {
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(cipher);
        if (legacy) OSSL_PROVIDER_unload(legacy);
        if (deflt) OSSL_PROVIDER_unload(deflt);
    }
};

bool AgreesWithOpenSsl()
{
    KeySchedule ks;
    Schedule(ks);
    auto ours = Buffer(4096);
    auto theirs = ours;
    EncryptBlocks(ks, ours.data(), ours.size());
    OpenSsl ossl;
    SwapHalves(theirs.data(), theirs.size());
    if (!ossl.Init(true) || !ossl.Run(theirs.data(), theirs.size())) return false;
    SwapHalves(theirs.data(), theirs.size());
    return ours == theirs;
}

void BM_Telvarin_EncryptBlocks(benchmark::State& state)
{
    KeySchedule ks;
    Schedule(ks);
    auto buf = Buffer(kBufferBytes);
    for (auto _ : state) {
        EncryptBlocks(ks, buf.data(), buf.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferBytes));
}
BENCHMARK(BM_Telvarin_EncryptBlocks)->ComputeStatistics("min", Fastest);

void BM_Telvarin_DecryptBlocks(benchmark::State& state)
{
    KeySchedule ks;
    Schedule(ks);
    auto buf = Buffer(kBufferBytes);
    for (auto _ : state) {
        DecryptBlocks(ks, buf.data(), buf.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferBytes));
}
BENCHMARK(BM_Telvarin_DecryptBlocks)->ComputeStatistics("min", Fastest);

// One block at a time, as a plain loop over EncryptBlock: what the
// interleaved pass gains.
void BM_Telvarin_OneBlockAtATime(benchmark::State& state)
{
    KeySchedule ks;
    Schedule(ks);
    auto buf = Buffer(kBufferBytes);
    for (auto _ : state) {
        for (std::size_t i = 0; i < buf.size(); i += 8) {
            uint32_t l, r;
            std::memcpy(&l, buf.data() + i, 4);
            std::memcpy(&r, buf.data() + i + 4, 4);
            EncryptBlock(ks, l, r);
            std::memcpy(buf.data() + i, &l, 4);
            std::memcpy(buf.data() + i + 4, &r, 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferBytes));
}
BENCHMARK(BM_Telvarin_OneBlockAtATime)->ComputeStatistics("min", Fastest);

void OpenSslPass(benchmark::State& state, bool encrypt)
{
    OpenSsl ossl;
    if (!ossl.Init(encrypt)) {
        state.SkipWithError("OpenSSL's legacy provider (BF-ECB) is not available");
        return;
    }
    auto buf = Buffer(kBufferBytes);
    for (auto _ : state) {
        if (!ossl.Run(buf.data(), buf.size())) state.SkipWithError("EVP_CipherUpdate failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBufferBytes));
}

void BM_OpenSSL_BF_ECB_Encrypt(benchmark::State& state) { OpenSslPass(state, true); }
BENCHMARK(BM_OpenSSL_BF_ECB_Encrypt)->ComputeStatistics("min", Fastest);

void BM_OpenSSL_BF_ECB_Decrypt(benchmark::State& state) { OpenSslPass(state, false); }
BENCHMARK(BM_OpenSSL_BF_ECB_Decrypt)->ComputeStatistics("min", Fastest);

// The container pipeline in memory: chunks enciphered and checksummed on
// every core, no file system involved.
void BM_Telvarin_ContainerEncrypt_AllCores(benchmark::State& state)
{
    const auto plain = Buffer(std::size_t{64} << 20);
    const auto pw = Password::FromCp1252(kKey);
    MemorySource source(plain.data(), plain.size());
    for (auto _ : state) {
        std::size_t written = 0;
        EncryptContainer(source, pw, EncryptedTrailer{}, [&](const uint8_t*, std::size_t n) { written += n; });
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(BM_Telvarin_ContainerEncrypt_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Fastest);

void BM_Telvarin_KeySetup(benchmark::State& state)
{
    for (auto _ : state) {
        KeySchedule ks;
        benchmark::DoNotOptimize(SetupKey(ks, reinterpret_cast<const uint8_t*>(kKey), 16));
    }
}
BENCHMARK(BM_Telvarin_KeySetup)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Timing a cipher that computes something else would prove nothing.
    if (!AgreesWithOpenSsl()) {
        std::fprintf(stderr, "crypto_bench: the block pass differs from OpenSSL's Blowfish (or BF-ECB is missing)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
