// Opening pictures against libjpeg-turbo's own `djpeg` decoding the same file
// at full size, in one run, so each figure is a ratio:
//
//   djpeg full decode           the anchor (child processor time, output
//                               thrown away)
//   select 6000x4000 JPEG       selecting it until the fitted picture is
//                               shown (a DCT-scaled decode on a worker)
//   select next while walking   selecting the next picture of a folder after
//                               it was decoded ahead (as when the user looks
//                               at each picture for a moment)
//
// `viewing_bench --walk FOLDER` instead selects every picture of FOLDER in
// turn, zooming into each, and prints the process's peak resident memory.
//
// The pictures are made on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-viewing-bench) with ImageMagick and kept.

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/listing.h"
#include "platform/icon_provider.h"
#include "state/viewer_state.h"
#include "support/child_process.h"
#include "viewer/opening.h"

extern char** environ;

namespace {

using namespace telvarin;

constexpr int kWalkPictures = 20;

std::string benchRoot() {
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-viewing-bench";
}

int run(const std::vector<std::string>& argv, double* cpuSeconds = nullptr) {
    const bench::ChildEnd end = bench::RunChild(argv);
    if (cpuSeconds) *cpuSeconds = end.cpuSeconds;
    return end.exitCode;
}

void ensurePictures() {
    const std::string root = benchRoot();
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "making %d pictures of 6000x4000 in %s ...\n", kWalkPictures, root.c_str());
    QDir().mkpath(QString::fromStdString(root + "/walk"));
    const std::string first = root + "/walk/photo_00.jpg";
    if (run({"convert", "-size", "6000x4000", "-seed", "3", "plasma:fractal", "-quality", "88", first}) != 0) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        std::exit(1);
    }
    for (int i = 1; i < kWalkPictures; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/walk/photo_%02d.jpg", i);
        run({"cp", first, root + name});
    }
    run({"touch", root + "/.complete"});
}

class NoIcons final : public platform::IconProvider {
public:
    QIcon smallIcon(const QString&) override { return {}; }
};

// The window's picture area, 650 x 416 as designed, reduced to fields.
class Area final : public viewer::PicturePorts {
public:
    void setPicture(const QImage& i) override { image = i; }
    QRect pictureBounds() const override { return bounds; }
    void setPictureBounds(const QRect& b) override { bounds = b; }
    void setPictureEnabled(bool) override {}
    void setPictureTiles(QSize, const QList<viewer::PictureTile>&) override {}
    void setDecodeWaiting(bool) override {}
    QSize areaSize() const override { return {650, 416}; }
    int statusBarHeight() const override { return 18; }
    QSize screenSize() const override { return {1920, 1080}; }
    QString statusText() const override { return status; }
    void setStatusText(const QString& t) override { status = t; }
    void hidePlayerPanel() override {}
    void setLockIcon(bool) override {}
    bool askDecryptPassword() override { return false; }
    void refreshEncryptionHint() override {}
    void refreshExifOverlay() override {}
    void moveVexingCursor() override {}
    void openVideo() override {}
    QImage image;
    QRect bounds;
    QString status;
};

struct Bench {
    ViewerState state;
    NoIcons icons;
    browser::FolderBrowser list{state.browser, icons};
    Area area;
    viewer::PictureOpener opener{state.browser, state.view, state.crypto, list, area};
    Bench() {
        QObject::connect(&list, &browser::FolderBrowser::entrySelected,
                         [this](int row) { opener.lvArchivosSelectItem(row, true); });
        list.ListFolder(QString::fromStdString(benchRoot() + "/walk/"));
    }
};

void BM_Djpeg(benchmark::State& st) {
    const std::string file = benchRoot() + "/walk/photo_00.jpg";
    double cpu = 0;
    for (auto _ : st) {
        double c = 0;
        run({"djpeg", "-outfile", "/dev/null", file}, &c);
        cpu += c;
    }
    st.counters["child_cpu_ms"] = 1000 * cpu / static_cast<double>(st.iterations());
}

void BM_SelectFitted(benchmark::State& st) {
    Bench b;
    for (auto _ : st) {
        st.PauseTiming();
        b.list.selectRow(5);
        b.opener.settleWorker();  // nothing decoded ahead for row 7
        st.ResumeTiming();
        b.list.selectRow(7);
        b.opener.completeOpening();  // decoded on the worker, shown here
        st.PauseTiming();
        if (!b.area.status.endsWith(" Ajustada")) st.SkipWithError("not fitted");
        st.ResumeTiming();
    }
}

void BM_SelectNextWalking(benchmark::State& st) {
    Bench b;
    int row = 0;
    b.list.selectRow(row);
    for (auto _ : st) {
        st.PauseTiming();
        b.opener.settleWorker();  // the user looks at the picture a moment
        row = (row + 1) % kWalkPictures;
        if (row == 0) {
            b.list.selectRow(0);
            b.opener.settleWorker();
            row = 1;
        }
        st.ResumeTiming();
        b.list.selectRow(row);
    }
}

// Selects every picture in turn, zooming into each so that its full picture
// is decoded too, and prints the peak resident memory.
int walk() {
    Bench b;
    for (int row = 0; row < b.list.model()->count(); ++row) {
        b.list.selectRow(row);
        for (int i = 0; i < 10; ++i) b.opener.WheelZoom(120, QPoint(300, 200));
        b.opener.settleWorker();
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("walked %d pictures of 6000x4000, each zoomed to full size: peak resident memory %.1f MiB\n",
                b.list.model()->count(), usage.ru_maxrss / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ensurePictures();
    if (argc > 1 && std::string(argv[1]) == "--walk") return walk();
    benchmark::Initialize(&argc, argv);
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    reg("djpeg full decode (6000x4000)", BM_Djpeg);
    reg("select 6000x4000 JPEG, fitted", BM_SelectFitted);
    reg("select next while walking", BM_SelectNextWalking);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
