// Decoding speed of the JPEG reader at each scale and of the PNG reader, on the
// files that compare.py generates (paths from TELVARIN_BENCH_JPEG and
// TELVARIN_BENCH_PNG). The file is read once; each iteration decodes from memory.
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "formats/graphic.h"
#include "formats/jpeg.h"
#include "formats/png.h"

namespace {

using namespace telvarin::formats;

std::vector<uint8_t> Load(const char* variable)
{
    const char* path = std::getenv(variable);
    if (!path) return {};
    return ReadWholeFile(path, uint64_t(1) << 30);
}

void BM_Jpeg(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = Load("TELVARIN_BENCH_JPEG");
    if (bytes.empty()) {
        state.SkipWithError("TELVARIN_BENCH_JPEG not set");
        return;
    }
    for (auto _ : state) {
        TJPEGGraphic jpeg;
        jpeg.SetScale(int(state.range(0)));
        jpeg.LoadFromMemory(bytes);
        benchmark::DoNotOptimize(jpeg.bitmap().pixels().data());
    }
}
BENCHMARK(BM_Jpeg)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_JpegNaturalSize(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = Load("TELVARIN_BENCH_JPEG");
    if (bytes.empty()) {
        state.SkipWithError("TELVARIN_BENCH_JPEG not set");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(JpegNaturalSize(bytes));
}
BENCHMARK(BM_JpegNaturalSize)->Unit(benchmark::kMicrosecond);

void BM_Png(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = Load("TELVARIN_BENCH_PNG");
    if (bytes.empty()) {
        state.SkipWithError("TELVARIN_BENCH_PNG not set");
        return;
    }
    for (auto _ : state) {
        TPNGGraphic png;
        png.LoadFromMemory(bytes);
        benchmark::DoNotOptimize(png.bitmap().pixels().data());
    }
}
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
