// What colour management adds to the time to the fitted picture, in one run:
//
//   fitted/untagged     a 6000x4000 JPEG read from disk and decoded for a
//                       650x398 view (an eighth-scale decode), through the
//                       decode path with the display's colour step: the
//                       anchor (untagged: the step converts nothing)
//   fitted/display_p3   the same photo with a Display P3 profile embedded:
//                       decoded, then converted to the (sRGB) display
//   first_use/display_p3  what the first picture of a profile costs once:
//                       reading the profile, making its transform and
//                       checking it against sRGB's (kept for the next ones)
//
// The photo is made on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-colour-bench) with ImageMagick and kept.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/display_colour_stage.h"
#include "colour/rgb_space.h"
#include "formats/decode.h"
#include "support/child_process.h"

namespace {

using namespace telvarin;
using Bytes = std::vector<std::uint8_t>;

std::string BenchRoot()
{
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-colour-bench";
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The untagged photo and its Display P3 twin (the same bytes with the
// profile in an APP2 segment after the SOI).
void EnsurePhotos()
{
    const std::string root = BenchRoot();
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "making a 6000x4000 photo in %s ...\n", root.c_str());
    bench::RunChild({"mkdir", "-p", root});
    if (bench::RunChild({"convert", "-size", "6000x4000", "-seed", "3", "plasma:fractal", "-quality", "88",
                         root + "/untagged.jpg"})
            .exitCode != 0) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        std::exit(1);
    }
    const Bytes jpeg = ReadFile(root + "/untagged.jpg");
    const Bytes profile = colour::ProfileOf({colour::kDisplayP3Primaries, {}});
    Bytes app2 = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    app2.insert(app2.end(), profile.begin(), profile.end());
    Bytes tagged(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t length = app2.size() + 2;
    tagged.insert(tagged.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
    tagged.insert(tagged.end(), app2.begin(), app2.end());
    tagged.insert(tagged.end(), jpeg.begin() + 2, jpeg.end());
    std::ofstream(root + "/display_p3.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(tagged.data()), std::streamsize(tagged.size()));
    bench::RunChild({"touch", root + "/.complete"});
}

// The picture area of the window as designed: 650 x 398 under the status line.
formats::PictureSize FitInWindow(formats::PictureSize shown)
{
    const double scale = std::min(650.0 / shown.width, 398.0 / shown.height);
    return {std::uint32_t(shown.width * scale + 0.5), std::uint32_t(shown.height * scale + 0.5)};
}

void Fitted(benchmark::State& state, const char* name)
{
    EnsurePhotos();
    const std::string path = BenchRoot() + "/" + name + ".jpg";
    const colour::DisplayColourStage stage;
    formats::DecodeRequest request;
    request.target = FitInWindow;
    request.colour = &stage;
    bool converted = false;
    for (auto _ : state) {
        formats::DecodedPicture p = formats::DecodePicture({path, "", nullptr}, request);
        converted = p.colourConverted;
        benchmark::DoNotOptimize(p.bitmap.pixels().data());
    }
    state.counters["converted"] = converted ? 1 : 0;
}
BENCHMARK_CAPTURE(Fitted, untagged, "untagged")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Fitted, display_p3, "display_p3")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void FirstUse(benchmark::State& state)
{
    formats::ColourDescription p3;
    p3.icc = colour::ProfileOf({colour::kDisplayP3Primaries, {}});
    formats::AllocationBudget budget(formats::DefaultLimits(), "bench");
    formats::Bitmap pixel;
    pixel.Allocate(1, 1, formats::PixelFormat::Rgb24, budget);
    for (auto _ : state) {
        const colour::DisplayColourStage stage;
        benchmark::DoNotOptimize(stage.Convert(pixel, p3));
    }
}
BENCHMARK(FirstUse)->Name("first_use/display_p3")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
