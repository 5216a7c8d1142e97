// ListFolder on a folder of 100,000 files against the usual ways of reading a
// folder: `ls -f` (unsorted), `LC_ALL=C ls` (sorted), Qt's sorted
// QDir::entryList, and a bare readdir + sort, all on the same folder in one run.
//
// The folders are generated on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-listing-bench) and kept for later runs:
//   mixed/   60,000 files of a numbered camera series plus 40,000 mixed names
//            with assorted extensions (the scatter orders it alphabetically)
//   series/  100,000 files of one numbered series (ordered by number)
// Every "ListFolder" run starts from an empty icon cache, so its icon requests
// (counter "icon_requests") are those of a first listing; "ListFolder again"
// lists the folder it already shows. The desktop icon provider is the real one.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "state/viewer_state.h"
#include "browser/listing.h"
#include "platform/file_attributes.h"
#include "platform/desktop/desktop_icon_provider.h"
#include "support/child_process.h"

extern char** environ;

namespace {

constexpr int kFiles = 100000;
constexpr int kSeriesInMixed = 60000;
constexpr int kIterations = 5;

std::string benchRoot()
{
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-listing-bench";
}

void touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// Builds `folder` unless a previous run completed it (its marker exists).
void ensureFolder(const std::string& folder, bool mixed)
{
    const std::string marker = folder + "/.complete";
    if (::access(marker.c_str(), F_OK) == 0) return;
    QDir().mkpath(QString::fromStdString(folder));
    std::fprintf(stderr, "generating %s ...\n", folder.c_str());
    const int series = mixed ? kSeriesInMixed : kFiles;
    char name[64];
    for (int i = 1; i <= series; ++i) {
        std::snprintf(name, sizeof name, "/IMG_%06d.JPG", i);
        touch(folder + name);
    }
    static const char* const words[] = {"vacaciones", "playa", "Familia", "boda", "cumple", "perro",
                                        "gato", "Nieve", "montana", "rio", "casa", "jardin", "zoo",
                                        "_borrador", "2019", "Escaneo", "\xC3\xA1rbol", "noche"};
    static const char* const exts[] = {".jpg", ".JPG", ".png", ".gif", ".tif", ".mp4", ".avi",
                                       ".jpg_", ".mp4_", ".txt", ".bmp", ".pcx", ".mp3", ""};
    std::mt19937 rng(42);
    for (int i = 0; i < kFiles - series; ++i) {
        const char* w = words[rng() % std::size(words)];
        const char* e = exts[rng() % std::size(exts)];
        std::snprintf(name, sizeof name, "/%s %d%s", w, i, e);
        touch(folder + name);
    }
    touch(marker);
}

class CountingIcons final : public telvarin::platform::IconProvider {
public:
    explicit CountingIcons(telvarin::platform::IconProvider& inner) : inner_(inner) {}
    QIcon smallIcon(const QString& path) override
    {
        ++requests;
        return inner_.smallIcon(path);
    }
    long requests = 0;

private:
    telvarin::platform::IconProvider& inner_;
};

telvarin::platform::IconProvider& desktopIcons()
{
    static telvarin::platform::DesktopIconProvider provider;
    return provider;
}

void BM_ListFolder(benchmark::State& st, const std::string& sub)
{
    const QString folder = QString::fromStdString(benchRoot() + "/" + sub + "/");
    long requests = 0;
    int rows = 0;
    bool numeric = false;
    for (auto _ : st) {
        st.PauseTiming();
        telvarin::ViewerState state;
        state.browser.ignoredExtensions = {QStringLiteral(".mp3"), QStringLiteral(".dat")};
        state.browser.smartOrder = true;
        CountingIcons icons(desktopIcons());
        auto browser = std::make_unique<telvarin::browser::FolderBrowser>(state.browser, icons);
        st.ResumeTiming();
        browser->ListFolder(folder);
        st.PauseTiming();
        requests = icons.requests;
        rows = browser->model()->count();
        numeric = !state.browser.alphabeticalByDeviation;
        browser.reset();
        st.ResumeTiming();
    }
    st.counters["icon_requests"] = static_cast<double>(requests);
    st.counters["rows"] = rows;
    st.counters["numeric_order"] = numeric ? 1 : 0;
}

// Listing the same folder again (F5, the watcher): the icon cache is warm and
// the previous 100,000 rows are released inside the call.
void BM_Relist(benchmark::State& st, const std::string& sub)
{
    const QString folder = QString::fromStdString(benchRoot() + "/" + sub + "/");
    telvarin::ViewerState state;
    state.browser.ignoredExtensions = {QStringLiteral(".mp3"), QStringLiteral(".dat")};
    state.browser.smartOrder = true;
    CountingIcons icons(desktopIcons());
    telvarin::browser::FolderBrowser browser(state.browser, icons);
    browser.ListFolder(folder);
    const long before = icons.requests;
    for (auto _ : st) browser.ListFolder(folder);
    st.counters["icon_requests"] = static_cast<double>(icons.requests - before);
}

// The floor: read the names and sort them bytewise, nothing else.
void BM_ReaddirSort(benchmark::State& st, const std::string& sub)
{
    const QString folder = QString::fromStdString(benchRoot() + "/" + sub + "/");
    for (auto _ : st) {
        std::vector<std::string> names;
        telvarin::platform::forEachDirectoryEntry(
            folder, [&](const telvarin::platform::DirectoryEntry& e) { names.emplace_back(e.name); });
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}

void BM_QDirEntryListSorted(benchmark::State& st, const std::string& sub)
{
    const QString folder = QString::fromStdString(benchRoot() + "/" + sub);
    for (auto _ : st) {
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        benchmark::DoNotOptimize(names.size());
    }
}

// Runs a command with its output thrown away and waits for it. Returns the
// processor time it used (user + system, seconds), comparable to the "CPU"
// column of the in-process benchmarks when other work shares the machine.
double runQuiet(const std::vector<std::string>& argv, char** envp)
{
    const telvarin::bench::ChildEnd end = telvarin::bench::RunChild(argv, envp);
    if (end.exitCode < 0) {
        std::fprintf(stderr, "listing_bench: %s could not run\n", argv[0].c_str());
        std::exit(1);
    }
    return end.cpuSeconds;
}

void BM_LsUnsorted(benchmark::State& st, const std::string& sub)
{
    const std::string folder = benchRoot() + "/" + sub;
    double cpu = 0;
    for (auto _ : st) cpu += runQuiet({"ls", "-f", folder}, environ);
    st.counters["child_cpu_ms"] = 1000 * cpu / static_cast<double>(st.iterations());
}

void BM_LsSortedC(benchmark::State& st, const std::string& sub)
{
    const std::string folder = benchRoot() + "/" + sub;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 3) != "LC_" && std::string_view(*e).substr(0, 5) != "LANG=")
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    double cpu = 0;
    for (auto _ : st) cpu += runQuiet({"ls", folder}, envp.data());
    st.counters["child_cpu_ms"] = 1000 * cpu / static_cast<double>(st.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ensureFolder(benchRoot() + "/mixed", true);
    ensureFolder(benchRoot() + "/series", false);
    // The icon theme loads on the first request; that one-time cost is not a listing's.
    desktopIcons().smallIcon(QDir::homePath());

    for (const std::string sub : {"mixed", "series"}) {
        auto reg = [&](const char* name, void (*fn)(benchmark::State&, const std::string&)) {
            benchmark::RegisterBenchmark((std::string(name) + "/" + sub).c_str(), fn, sub)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        reg("ListFolder", BM_ListFolder);
        reg("ListFolder again", BM_Relist);
        reg("readdir+sort", BM_ReaddirSort);
        reg("ls -f", BM_LsUnsorted);
        reg("LC_ALL=C ls", BM_LsSortedC);
        reg("QDir::entryList(Name)", BM_QDirEntryListSorted);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
