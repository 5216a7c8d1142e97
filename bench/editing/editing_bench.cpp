// Editing a 6000x4000 JPEG against the tools that do the same job, round by
// round in one run (each round times the anchor, then ours, on a fresh copy
// of the same file), so that each figure is a ratio:
//
//   lossless turn and save     jpegtran -rotate 90 -copy all
//                              against TransformJpeg (lossless) + SaveJpegOver
//   re-encoding turn and save  djpeg | cjpeg -quality 90 through a pipe
//                              against TransformJpeg (re-encoding) + SaveJpegOver
//   shrink to 640 and save     vipsthumbnail -s 640x426! (the same size)
//                              against TransformJpeg (shrink) + SaveJpegOver
//   brightness step            one preview of the picture on screen (the
//                              eighth-scale decode a fitted 6000x4000 picture
//                              shows); for scale, the same step on the full
//                              picture, as a bitmap of that size would take
//
// Ours includes reading the file, the metadata read, the backup, the
// crash-safe write (flushed to disk) with the EXIF carried over, and the
// backup's removal. Processor time: the tools' from their rusage (every
// process of the pipe), ours from the process's (every thread); wall time
// beside it. Medians of the rounds.
//
// The picture (ImageMagick's fractal plasma, quality 90, with the EXIF block
// of a camera file in front, thumbnail included) is made on first use under
// $TELVARIN_BENCH_DIR (default /tmp/telvarin-editing-bench) and kept.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editing/brightness.h"
#include "editing/jpeg_edit.h"
#include "editing/save_picture.h"
#include "formats/jpeg.h"
#include "support/child_process.h"

extern char** environ;

namespace {

using namespace telvarin;
using namespace telvarin::editing;
using Bytes = std::vector<std::uint8_t>;

std::string benchRoot() {
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-editing-bench";
}

// The whole file in one read, as the viewer reads a picture it opens.
Bytes readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
    Bytes bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double cpuSeconds(int who) {
    struct rusage u {};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using bench::SpawnChild;

// Waits for every child; true when all ended with status 0.
bool waitAll(const std::vector<pid_t>& pids) {
    bool ok = true;
    for (pid_t p : pids) ok = bench::WaitChild(p).exitCode == 0 && ok;
    return ok;
}

void run(const std::vector<std::string>& argv) {
    if (bench::RunChild(argv).exitCode != 0) {
        std::fprintf(stderr, "editing_bench: %s failed\n", argv[0].c_str());
        std::exit(1);
    }
}

std::string source() { return benchRoot() + "/photo.jpg"; }
std::string work(const char* name) { return benchRoot() + "/work-" + name; }

void ensurePicture() {
    if (::access((benchRoot() + "/.complete").c_str(), F_OK) == 0) return;
    run({"mkdir", "-p", benchRoot()});
    std::fprintf(stderr, "editing_bench: making a 6000x4000 picture (once)...\n");
    run({"convert", "-seed", "7", "-size", "6000x4000", "plasma:fractal", "-quality", "90", source()});
    // The EXIF block of a camera file (with its thumbnail) in front.
    const Bytes camera = readFile(std::string(TELVARIN_SOURCE_DIR) +
                                  "/tests/data/metadata/exif-exiftool-intel-gps-thumbnail-comment.jpg");
    Bytes picture = readFile(source());
    for (std::size_t at = 2; at + 4 <= camera.size();) {
        const std::size_t length = std::size_t{camera[at + 2]} << 8 | camera[at + 3];
        if (camera[at + 1] == 0xE1) {
            picture.insert(picture.begin() + 2, camera.begin() + static_cast<std::ptrdiff_t>(at),
                           camera.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            break;
        }
        at += 2 + length;
    }
    writeFile(source(), picture);
    run({"touch", benchRoot() + "/.complete"});
}

struct Round {
    double cpu = 0, wall = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Times `anchor` (children) and `ours` (this process) once each per round,
// each on a fresh copy of the picture, and reports medians and ratios.
void compare(benchmark::State& st, const std::function<void()>& anchor, const std::function<void()>& ours) {
    std::vector<double> aCpu, aWall, oCpu, oWall;
    const Bytes original = readFile(source());
    for (auto _ : st) {
        writeFile(work("in.jpg"), original);
        ::sync();
        double c = cpuSeconds(RUSAGE_CHILDREN), w = now();
        anchor();
        aWall.push_back(now() - w);
        aCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - c);

        writeFile(work("in.jpg"), original);
        ::sync();
        c = cpuSeconds(RUSAGE_SELF), w = now();
        ours();
        oWall.push_back(now() - w);
        oCpu.push_back(cpuSeconds(RUSAGE_SELF) - c);
        st.SetIterationTime(oWall.back());
    }
    st.counters["anchor_cpu_ms"] = 1000 * median(aCpu);
    st.counters["ours_cpu_ms"] = 1000 * median(oCpu);
    st.counters["cpu_ratio"] = median(oCpu) / median(aCpu);
    st.counters["anchor_wall_ms"] = 1000 * median(aWall);
    st.counters["ours_wall_ms"] = 1000 * median(oWall);
    st.counters["wall_ratio"] = median(oWall) / median(aWall);
}

void saveEdited(TransformKind kind, Lossless lossless) {
    const std::string path = work("in.jpg");
    const Bytes bytes = readFile(path);
    const EditedJpeg edited = TransformJpeg(bytes, kind, 640, lossless);
    if (edited.lossless != (lossless == Lossless::WhereBlocksAllow && kind != TransformKind::Shrink)) std::abort();
    if (SaveJpegOver(path, edited.bytes).outcome != SaveOutcome::Saved) std::abort();
}

void BM_LosslessTurn(benchmark::State& st) {
    compare(
        st, [] { run({"jpegtran", "-rotate", "90", "-copy", "all", "-outfile", work("out.jpg"), work("in.jpg")}); },
        [] { saveEdited(TransformKind::RotateRight, Lossless::WhereBlocksAllow); });
}

void BM_ReencodedTurn(benchmark::State& st) {
    compare(
        st,
        [] {
            int p[2];
            if (::pipe2(p, O_CLOEXEC) != 0) std::abort();
            const int out = ::open(work("out.jpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const pid_t d = SpawnChild({"djpeg", work("in.jpg")}, -1, p[1]);
            const pid_t c = SpawnChild({"cjpeg", "-quality", "90"}, p[0], out);
            ::close(p[0]);
            ::close(p[1]);
            ::close(out);
            if (!waitAll({d, c})) std::abort();
        },
        [] { saveEdited(TransformKind::RotateRight, Lossless::Never); });
}

void BM_Shrink(benchmark::State& st) {
    compare(
        st, [] { run({"vipsthumbnail", work("in.jpg"), "-s", "640x426!", "-o", work("out.jpg")}); },
        [] { saveEdited(TransformKind::Shrink, Lossless::WhereBlocksAllow); });
}

// One step of the bar: a new preview of the picture on screen.
void brightnessStep(benchmark::State& st, int scale) {
    formats::TJPEGGraphic reader;
    reader.SetScale(scale);
    reader.LoadFromMemory(readFile(source()));
    const formats::Bitmap& shown = reader.bitmap();
    const RgbView view{shown.row(0), shown.stride(), shown.width(), shown.height()};
    int position = -100;
    for (auto _ : st) {
        RgbImage out(view.width, view.height);
        ApplyBrightness(view, out.row(0), out.stride(), {position, false, true});
        position = position == 100 ? -100 : position + 1;
        benchmark::DoNotOptimize(out.row(0));
    }
    st.counters["pixels"] = static_cast<double>(view.width) * view.height;
}

void BM_BrightnessShown(benchmark::State& st) { brightnessStep(st, 8); }
void BM_BrightnessFull(benchmark::State& st) { brightnessStep(st, 1); }

} // namespace

int main(int argc, char** argv) {
    ensurePicture();
    benchmark::Initialize(&argc, argv);
    auto pair = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(15)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    pair("lossless turn and save vs jpegtran -rotate 90", BM_LosslessTurn);
    pair("re-encoding turn and save vs djpeg | cjpeg -quality 90", BM_ReencodedTurn);
    pair("shrink to 640 and save vs vipsthumbnail", BM_Shrink);
    benchmark::RegisterBenchmark("brightness step, shown picture (750x500)", BM_BrightnessShown)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("brightness step, full picture (6000x4000)", BM_BrightnessFull)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
