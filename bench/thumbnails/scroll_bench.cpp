// Scrolling the thumbnail view of a folder of 10,000 pictures whose thumbnails
// are all in the shared cache, from the first row to the last, in the real
// main window: how long the user-interface thread is held at a time.
//
// Every event the application dispatches is timed (the outermost dispatch,
// which includes the painting it causes), in wall time and in the
// user-interface thread's own processor time (what our code costs when other
// work shares the machine); the figure is the longest one while the list
// scrolls by half a screen every 16 ms (a fast wheel), and the goal is at
// most 16 ms, one frame. The anchor of the ratio is that goal.
//
// The folder and the cache entries are made on first use under
// $TELVARIN_BENCH_DIR (default /tmp/telvarin-scroll-bench) and kept. Runs on
// the display in $DISPLAY, or off screen without one.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frm_viewer.h"
#include "browser/folder_thumbnails.h"
#include "thumbnails/thumbnail_cache.h"

namespace {

using namespace telvarin;

constexpr int kFiles = 10000;
constexpr double kGoalMs = 16.0;

// Times each outermost event dispatch.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool r = QApplication::notify(receiver, event);
            --depth_;
            return r;
        }
        const int type = event->type();  // the event may be gone afterwards
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        const bool r = QApplication::notify(receiver, event);
        --depth_;
        if (measuring) {
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs() - cpu0;
            durations.push_back(ms);
            cpuDurations.push_back(cpu);
            if (ms > longest) {
                longest = ms;
                longestType = type;
            }
            if (cpu > longestCpu) {
                longestCpu = cpu;
                longestCpuType = type;
            }
        }
        return r;
    }
    // The processor time the user-interface thread itself has used, ms: what
    // our code costs, whatever else keeps the machine busy meanwhile.
    static double threadCpuMs() {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    bool measuring = false;
    double longest = 0, longestCpu = 0;
    int longestType = 0, longestCpuType = 0;
    std::vector<double> durations, cpuDurations;

private:
    int depth_ = 0;
};

QString benchRoot() {
    const QByteArray env = qgetenv("TELVARIN_BENCH_DIR");
    return env.isEmpty() ? QStringLiteral("/tmp/telvarin-scroll-bench") : QString::fromLocal8Bit(env);
}

QString fileName(int i) {
    return QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

// The folder of pictures and a cache entry for each, as a file manager that
// has seen the folder leaves them.
void ensureFolder(const QString& root) {
    if (QFile::exists(root + QStringLiteral("/.complete"))) return;
    std::fprintf(stderr, "making %d pictures and their cache entries in %s ...\n", kFiles, qPrintable(root));
    const QString folder = root + QStringLiteral("/fotos/");
    QDir().mkpath(folder);
    QImage photo(640, 427, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 255) / 640, (y * 255) / 427, int(rng.bounded(64)) + 96));
    photo.save(folder + fileName(0), "JPEG", 85);
    for (int i = 1; i < kFiles; ++i) QFile::copy(folder + fileName(0), folder + fileName(i));
    const thumbnails::ThumbnailCache cache(
        {root + QStringLiteral("/cache/thumbnails"), QStringLiteral("telvarin-bench"), {}});
    for (int i = 0; i < kFiles; ++i) {
        // Each its own picture: a number drawn on the photo, so the entries differ.
        QImage thumb = photo.scaled(128, 85, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&thumb);
        p.drawText(thumb.rect(), Qt::AlignCenter, QString::number(i));
        p.end();
        const QString path = folder + fileName(i);
        cache.Store(path, *thumbnails::StateOf(path), thumbnails::ThumbnailSize::Normal, thumb, QSize(640, 427));
    }
    QFile done(root + QStringLiteral("/.complete"));
    done.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char** argv) {
    const QString root = benchRoot();
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(root + QStringLiteral("/run"));
    QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TimedApplication app(argc, argv);
    ensureFolder(root);

    // The window as a user who switched the view on left it: wide, thumbnails.
    QDir().mkpath(root + QStringLiteral("/config"));
    QFile ini(root + QStringLiteral("/config/Telvarin.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write("[QWXSettings]\nMiniaturas=1\nTop.1=0\nLeft.1=0\nWidth.1=1200\nHeight.1=800\nSplitterWidth.1=900\n"
              "ASK_INSTALL=0\n");
    ini.close();

    ViewerStart start;
    start.args = {root + QStringLiteral("/fotos/") + fileName(0)};
    start.cwd = root;
    start.programPath = QCoreApplication::applicationFilePath();
    start.settingsPath = root + QStringLiteral("/config/Telvarin.ini");
    TfrmViewer window(start);
    QListView* list = window.lvArchivos;

    // The start-up settles before the figure is taken.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000) app.processEvents(QEventLoop::AllEvents, 50);

    int arrived = 0;
    QObject::connect(&window.viewer().thumbnails(), &browser::FolderThumbnails::pictureArrived, [&arrived] { ++arrived; });
    QScrollBar* bar = list->verticalScrollBar();
    const int step = std::max(1, list->viewport()->height() / 2);
    int ticks = 0;
    QTimer wheel;
    wheel.setInterval(16);
    QObject::connect(&wheel, &QTimer::timeout, [&] {
        ++ticks;
        bar->setValue(std::min(bar->maximum(), bar->value() + step));
        if (bar->value() >= bar->maximum()) wheel.stop();
    });
    app.measuring = true;
    QElapsedTimer elapsed;
    elapsed.start();
    wheel.start();
    while (wheel.isActive()) app.processEvents(QEventLoop::AllEvents, 16);
    // The last screen's thumbnails arrive.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 1000) app.processEvents(QEventLoop::AllEvents, 16);
    app.measuring = false;

    auto percentile99 = [](std::vector<double> d) {
        std::sort(d.begin(), d.end());
        return d.empty() ? 0.0 : d[std::min(d.size() - 1, d.size() * 99 / 100)];
    };
    const std::vector<double>& d = app.durations;
    const double p99 = percentile99(app.durations);
    const double p99Cpu = percentile99(app.cpuDurations);
    std::printf("scrolled %d rows (grid of %d columns, viewport %dx%d) in %d steps, %.0f ms; %d thumbnails arrived\n",
                list->model()->rowCount(), window.viewer().thumbnails().Size() == thumbnails::ThumbnailSize::Normal
                                               ? list->viewport()->width() / list->gridSize().width()
                                               : 0,
                list->viewport()->width(), list->viewport()->height(), ticks, double(elapsed.elapsed()), arrived);
    std::printf("events dispatched %zu; wall: 99th percentile %.2f ms, longest %.2f ms (event type %d)\n", d.size(),
                p99, app.longest, app.longestType);
    std::printf("user-interface thread's processor time: 99th percentile %.2f ms, longest %.2f ms (event type %d)\n",
                p99Cpu, app.longestCpu, app.longestCpuType);
    std::printf("longest stall / one frame (%.0f ms): wall %.2fx, processor %.2fx (goal: at most 1x)\n", kGoalMs,
                app.longest / kGoalMs, app.longestCpu / kGoalMs);
    std::printf("held thumbnails: %d, %.1f MiB (budget %.1f MiB)\n", window.viewer().thumbnails().HeldCount(),
                double(window.viewer().thumbnails().HeldBytes()) / (1 << 20),
                double(window.viewer().thumbnails().Budget()) / (1 << 20));
    window.viewer().Shutdown();
    return 0;
}
