// Making thumbnails for 500 photos of 6000 x 4000 with no thumbnail cache,
// against libvips's `vipsthumbnail` making the same 500 in one process, in
// one run, so each figure is a ratio:
//
//   vipsthumbnail -s 128 -o <out>/%s.png <500 files>   the anchor (child's wall
//                                                     and processor time)
//   the thumbnail pool, every worker, into a fresh cache   ours (wall, and this
//                                                     process's processor time)
//
// Both run at the same scheduling priority (the pool's workers run below the
// user interface: vipsthumbnail is started under `nice` by as much), and both
// write PNG files of at most 128 x 128. Two sets of photos:
//
//   camera   each with the 160 x 120 EXIF thumbnail (black bars above and below)
//            that cameras embed, as photos come off a camera
//   stripped the same photos without it: the DCT-scaled decode does the work
//
// The photos are made on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-thumbnails-bench) with ImageMagick and exiftool, and kept.
// `thumbnails_bench COUNT` uses the first COUNT photos (default 500).

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "thumbnails/thumbnail_cache.h"
#include "thumbnails/thumbnail_maker.h"
#include "thumbnails/thumbnail_pool.h"

namespace {

using namespace telvarin;

constexpr int kPhotos = 500;

// Where the photos are kept between runs.
const std::string& benchRoot() {
    static const std::string root = [] {
        const char* env = std::getenv("TELVARIN_BENCH_DIR");
        return std::string(env != nullptr ? env : "/tmp/telvarin-thumbnails-bench");
    }();
    return root;
}

// A helper program, run to its end; its exit code.
int helper(const std::vector<std::string>& argv) {
    return bench::RunChild(argv).exitCode;
}

std::string photoName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/DSC_%04d.JPG", i);
    return name;
}

void ensurePhotos() {
    const std::string root = benchRoot();
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "making %d photos of 6000x4000 in %s ...\n", kPhotos, root.c_str());
    QDir().mkpath(QString::fromStdString(root + "/camera"));
    QDir().mkpath(QString::fromStdString(root + "/stripped"));
    const std::string master = root + "/master.jpg";
    const std::string thumb = root + "/thumb.jpg";
    if (helper({"convert", "-size", "6000x4000", "-seed", "7", "plasma:fractal", "-quality", "90", master}) != 0 ||
        helper({"convert", master, "-resize", "160x120", "-background", "black", "-gravity", "center", "-extent",
             "160x120", "-quality", "90", thumb}) != 0) {
        std::fprintf(stderr, "ImageMagick's convert is needed\n");
        std::exit(1);
    }
    const std::string camera = root + "/camera" + photoName(0);
    helper({"cp", master, camera});
    if (helper({"exiftool", "-q", "-overwrite_original", "-Make=Bench", "-Model=Camera", "-ThumbnailImage<=" + thumb,
             camera}) != 0) {
        std::fprintf(stderr, "exiftool is needed\n");
        std::exit(1);
    }
    for (int i = 0; i < kPhotos; ++i) {
        if (i > 0) helper({"cp", camera, root + "/camera" + photoName(i)});
        helper({"cp", master, root + "/stripped" + photoName(i)});
    }
    helper({"touch", root + "/.complete"});
}

double processSeconds() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figure {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds
    int made = 0;
    int embedded = 0;
};

Figure ours(const std::string& folder, int count, const std::string& cacheRoot) {
    helper({"rm", "-rf", cacheRoot});
    const thumbnails::ThumbnailCache cache({QString::fromStdString(cacheRoot), QStringLiteral("telvarin-bench"), {}});
    Figure f;
    thumbnails::ThumbnailPool pool(
        [&cache](const thumbnails::ThumbnailJob& job, const std::function<bool()>& cancelled) {
            return thumbnails::MakeThumbnail(job, thumbnails::MakerContext{&cache, nullptr, cancelled});
        },
        QThread::idealThreadCount());
    QObject::connect(&pool, &thumbnails::ThumbnailPool::made,
                     [&f](const thumbnails::ThumbnailJob&, const thumbnails::MadeThumbnail& m) {
                         if (m.status == thumbnails::MadeThumbnail::Status::Ok) ++f.made;
                         if (m.source == thumbnails::MadeThumbnail::Source::Embedded) ++f.embedded;
                     });
    std::vector<thumbnails::ThumbnailJob> jobs;
    for (int i = 0; i < count; ++i) {
        thumbnails::ThumbnailJob j;
        j.path = QString::fromStdString(folder + photoName(i));
        jobs.push_back(std::move(j));
    }
    QElapsedTimer wall;
    const double cpu0 = processSeconds();
    wall.start();
    // Waiting in an event loop, not polling: a poll would spin this thread
    // against the pool's workers, which run below it, and count its own
    // processor time as theirs.
    int seen = 0;
    QEventLoop waiting;
    QObject::connect(&pool, &thumbnails::ThumbnailPool::made, &waiting, [&seen, &waiting, count] {
        if (++seen >= count) waiting.quit();
    });
    pool.Schedule(std::move(jobs));
    if (count > 0) waiting.exec();
    f.wall = double(wall.nsecsElapsed()) / 1e9;
    f.cpu = processSeconds() - cpu0;
    return f;
}

Figure anchor(const std::string& folder, int count, const std::string& out) {
    helper({"rm", "-rf", out});
    QDir().mkpath(QString::fromStdString(out));
    std::vector<std::string> argv{"nice", "-n", std::to_string(thumbnails::kWorkerNiceness), "vipsthumbnail",
                                  "-s", "128", "-o", out + "/%s.png"};
    for (int i = 0; i < count; ++i) argv.push_back(folder + photoName(i));
    QElapsedTimer wall;
    wall.start();
    const bench::ChildEnd end = bench::RunChild(argv);
    Figure f;
    f.wall = double(wall.nsecsElapsed()) / 1e9;
    f.cpu = end.cpuSeconds;
    f.made = end.exitCode == 0 ? int(QDir(QString::fromStdString(out)).entryList(QDir::Files).size()) : 0;
    return f;
}

void report(const char* set, const Figure& us, const Figure& vips) {
    std::printf("%-9s vipsthumbnail wall %7.2f s  cpu %7.2f s  (%d made)\n", set, vips.wall, vips.cpu, vips.made);
    std::printf("%-9s thumbnails    wall %7.2f s  cpu %7.2f s  (%d made, %d from the EXIF thumbnail)\n", set, us.wall,
                us.cpu, us.made, us.embedded);
    std::printf("%-9s speed-up      wall %6.1fx     cpu %6.1fx   (goal: at least 3x)\n", set, vips.wall / us.wall,
                vips.cpu / us.cpu);
}

} // namespace

int main(int argc, char** argv) {
    // Each set's figures as soon as they are measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::min(kPhotos, std::atoi(argv[1]))) : kPhotos;
    ensurePhotos();
    const std::string root = benchRoot();
    // Read once, so that both start from the page cache.
    for (const char* set : {"camera", "stripped"})
        helper({"sh", "-c", "cat " + root + "/" + set + "/*.JPG > /dev/null"});
    for (const char* set : {"camera", "stripped"}) {
        const std::string folder = root + "/" + set;
        const Figure vips = anchor(folder, count, root + "/vips-out");
        const Figure us = ours(folder, count, root + "/cache");
        report(set, us, vips);
    }
    return 0;
}
