// Ordering a folder of 10,000 photos by the date they were taken against
// listing the same folder by name, in one run. Each round lists the folder
// by name with a fresh browser (the anchor), then orders it by date with a
// fresh browser (the first listing: every photo's head read, on the
// background reader, and the list sorted by the dates), then lists it again
// with that same browser (the re-listing of F5 or of the folder watcher: the
// dates from the run's cache, a stat a file). The three alternate so that
// they meet the same load. The counters give the medians and their ratios to
// the anchor (goal: at most 2x).
//
// The folder is generated on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-listing-bench)/dates and kept: 10,000 files "DSC_nnnnn.JPG"
// of 8 KiB, each a camera's head (an EXIF block whose DateTimeOriginal is a
// random moment of 2015-2024) filled out with a comment segment.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "browser/listing.h"
#include "platform/icon_provider.h"
#include "state/viewer_state.h"

namespace {

constexpr int kPhotos = 10000;
constexpr std::size_t kPhotoBytes = 8192;
constexpr int kRounds = 7;

std::string benchRoot()
{
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-listing-bench";
}

void put16le(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32le(std::vector<unsigned char>& b, unsigned v)
{
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}

// SOI, APP1 "Exif" (IFD0 pointing at an Exif directory holding only
// DateTimeOriginal), a comment segment up to kPhotoBytes, EOI.
std::vector<unsigned char> photo(const char* date)
{
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0};
    put32le(tiff, 8);                 // IFD0
    put16le(tiff, 1);
    put16le(tiff, 0x8769);            // Exif directory pointer
    put16le(tiff, 4);
    put32le(tiff, 1);
    put32le(tiff, 26);
    put32le(tiff, 0);
    put16le(tiff, 1);                 // Exif directory at 26
    put16le(tiff, 0x9003);            // DateTimeOriginal
    put16le(tiff, 2);
    put32le(tiff, 20);
    put32le(tiff, 44);
    put32le(tiff, 0);
    tiff.insert(tiff.end(), date, date + 20);  // at 44, with its NUL
    std::vector<unsigned char> out = {0xFF, 0xD8, 0xFF, 0xE1};
    const std::size_t app1 = 2 + 6 + tiff.size();
    out.push_back(static_cast<unsigned char>(app1 >> 8));
    out.push_back(static_cast<unsigned char>(app1));
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    const std::size_t comment = kPhotoBytes - out.size() - 2 - 4;
    out.insert(out.end(), {0xFF, 0xFE, static_cast<unsigned char>((comment + 2) >> 8),
                           static_cast<unsigned char>(comment + 2)});
    out.insert(out.end(), comment, 'x');
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::string ensureFolder()
{
    const std::string folder = benchRoot() + "/dates";
    const std::string marker = folder + "/.complete";
    if (::access(marker.c_str(), F_OK) == 0) return folder;
    QDir().mkpath(QString::fromStdString(folder));
    std::fprintf(stderr, "generating %s ...\n", folder.c_str());
    std::mt19937 rng(7);
    char name[64];
    char date[32];
    for (int i = 0; i < kPhotos; ++i) {
        const auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
        std::snprintf(date, sizeof date, "%04u:%02u:%02u %02u:%02u:%02u", 2015 + pick(10), 1 + pick(12), 1 + pick(28),
                      pick(24), pick(60), pick(60));
        const std::vector<unsigned char> bytes = photo(date);
        std::snprintf(name, sizeof name, "/DSC_%05d.JPG", i);
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::perror(name);
            std::exit(1);
        }
        ::close(fd);
    }
    ::close(::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    return folder;
}

class NoIcons final : public telvarin::platform::IconProvider {
public:
    QIcon smallIcon(const QString&) override { return {}; }
};

double cpuSeconds()
{
    struct rusage r {};
    ::getrusage(RUSAGE_SELF, &r);  // every thread of the process, the reader's too
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

struct Browser {
    Browser(bool byDate) : browser(state.browser, icons)
    {
        state.browser.smartOrder = true;
        state.browser.dateOrder = byDate;
    }
    telvarin::ViewerState state;
    NoIcons icons;
    telvarin::browser::FolderBrowser browser;
};

// One listing of `folder` by `b`, its dates in.
Timing listOnce(Browser& b, const QString& folder)
{
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    b.browser.ListFolder(folder);
    b.browser.waitForDates();
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = cpuSeconds();
    if (b.browser.model()->count() != kPhotos) {
        std::fprintf(stderr, "date_order_bench: %d rows listed\n", b.browser.model()->count());
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), 1000 * (cpu1 - cpu0)};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Series {
    std::vector<double> wall, cpu;
    void add(const Timing& t)
    {
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
};

void BM_DateOrderAgainstListing(benchmark::State& st, const std::string& folderPath)
{
    const QString folder = QString::fromStdString(folderPath + "/");
    {
        Browser warm(true);
        listOnce(warm, folder);  // the files into the page cache, for all alike
    }
    Series byName, first, again;
    for (auto _ : st) {
        Browser name(false);
        byName.add(listOnce(name, folder));
        Browser date(true);
        first.add(listOnce(date, folder));
        again.add(listOnce(date, folder));
    }
    const double nameWall = median(byName.wall), nameCpu = median(byName.cpu);
    st.counters["by_name_ms"] = nameWall;
    st.counters["first_ms"] = median(first.wall);
    st.counters["again_ms"] = median(again.wall);
    st.counters["first_ratio"] = median(first.wall) / nameWall;
    st.counters["again_ratio"] = median(again.wall) / nameWall;
    st.counters["by_name_cpu_ms"] = nameCpu;
    st.counters["first_cpu_ms"] = median(first.cpu);
    st.counters["again_cpu_ms"] = median(again.cpu);
    st.counters["first_cpu_ratio"] = median(first.cpu) / nameCpu;
    st.counters["again_cpu_ratio"] = median(again.cpu) / nameCpu;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::string folder = ensureFolder();
    benchmark::RegisterBenchmark("OrderByDate/ListByName/10000", BM_DateOrderAgainstListing, folder)
        ->Iterations(kRounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
