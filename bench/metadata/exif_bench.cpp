// Reading the EXIF listing of many JPEG files against merely reading the first
// 64 KiB of each, on the same files in the same run. The folder comes from
// TELVARIN_EXIF_BENCH_DIR (bench/metadata/run.sh fills it and also times the
// peer tool on the same files). One iteration covers every file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "metadata/exif_reader.h"

namespace {

const std::vector<std::string>& Files()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const char* dir = std::getenv("TELVARIN_EXIF_BENCH_DIR");
        if (dir == nullptr) return out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

void BM_ExifListing(benchmark::State& state)
{
    const auto& files = Files();
    if (files.empty()) {
        state.SkipWithError("set TELVARIN_EXIF_BENCH_DIR to a folder of JPEG files");
        return;
    }
    std::size_t lines = 0;
    for (auto _ : state) {
        for (const auto& f : files) {
            telvarin::metadata::TimgData data;
            if (data.LoadFromPath(f) && data.Exif) lines += data.Exif->Tags.size();
            benchmark::DoNotOptimize(data.Exif);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["tags/file"] = static_cast<double>(lines) / static_cast<double>(state.iterations() * files.size());
}

void BM_Read64KiB(benchmark::State& state)
{
    const auto& files = Files();
    if (files.empty()) {
        state.SkipWithError("set TELVARIN_EXIF_BENCH_DIR to a folder of JPEG files");
        return;
    }
    static char buf[64 * 1024];
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& f : files) {
            const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) bytes += static_cast<std::size_t>(n);
            ::close(fd);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes/file"] = static_cast<double>(bytes) / static_cast<double>(state.iterations() * files.size());
}

BENCHMARK(BM_ExifListing)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Read64KiB)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
