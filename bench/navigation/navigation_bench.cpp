// The walk and the search filter against the listing they build on, in one
// run, so that each figure is a ratio against its anchor:
//
//   ListFolder(big)            listing a folder of 10,000 files (the anchor)
//   MoveDown into big          the next command on the last file of the
//                              folder before it: climbs, lists the parent,
//                              enters the 10,000-file folder
//   ListFolder(100k)           listing a folder of 100,000 entries (anchor)
//   Search narrow / widen      one keystroke of the search filter on it:
//                              "" to "2" (hides about half), and back
//   Watcher burst              10,000 files created in the listed folder by
//                              another thread: re-listings, and the time from
//                              the last creation to the complete list
//
// The trees are generated on first use under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-navigation-bench) and kept. Icons come from a provider that
// draws one small picture, so the figures are the browser's own.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "browser/listing.h"
#include "browser/navigation.h"
#include "browser/search_filter.h"
#include "platform/folder_watcher.h"
#include "platform/icon_provider.h"
#include "state/browser_state.h"

namespace {

using namespace telvarin;

constexpr int kBigFolder = 10000;
constexpr int kSearchFolder = 100000;

std::string benchRoot() {
    const char* env = std::getenv("TELVARIN_BENCH_DIR");
    return env != nullptr ? env : "/tmp/telvarin-navigation-bench";
}

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

void ensureTrees() {
    const std::string root = benchRoot();
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return;
    std::fprintf(stderr, "generating %s ...\n", root.c_str());
    QDir().mkpath(QString::fromStdString(root + "/walk/a"));
    QDir().mkpath(QString::fromStdString(root + "/walk/b"));
    QDir().mkpath(QString::fromStdString(root + "/search"));
    char name[64];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "/walk/a/%02d.jpg", i);
        touch(root + name);
    }
    for (int i = 0; i < kBigFolder; ++i) {
        std::snprintf(name, sizeof name, "/walk/b/IMG_%05d.JPG", i);
        touch(root + name);
    }
    static const char* const words[] = {"vacaciones", "playa", "Familia", "boda", "cumple", "perro", "gato",
                                        "Nieve", "montana", "rio", "casa", "jardin"};
    std::mt19937 rng(7);
    for (int i = 0; i < kSearchFolder; ++i) {
        std::snprintf(name, sizeof name, "/search/%s %d.jpg", words[rng() % std::size(words)], i);
        touch(root + name);
    }
    touch(root + "/.complete");
}

class OneIcon final : public platform::IconProvider {
public:
    QIcon smallIcon(const QString&) override {
        QPixmap pm(16, 16);
        pm.fill(Qt::darkGray);
        return QIcon(pm);
    }
};

class QuietPorts final : public browser::NavigationPorts, public browser::SearchPorts {
public:
    void postCheckFullScreen() override {}
    void showFolderBanner(const QString&) override {}
    void endVisit() override {}
    void openWithDesktop(const QString&, const QString&) override {}
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    void setStatus(const QString&) override {}
    QString searchText() const override { return text; }
    void setSearchText(const QString& t) override { text = t; }
    void setSearchBoxVisible(bool) override {}
    void setSearchBoxNoMatch(bool) override {}
    void selectAllSearchText() override {}
    void focusSearchBox() override {}
    void focusList() override {}
    void scrollToSelected() override {}
    void postKeyToList(int) override {}
    void hideToTray() override {}
    bool encryptedButtonDown() const override { return false; }
    void setEncryptedButtonDown(bool) override {}
    QString text;
};

QString folder(const char* sub) {
    return QString::fromStdString(benchRoot() + "/" + sub + "/");
}

void BM_ListFolderBig(benchmark::State& st) {
    OneIcon icons;
    for (auto _ : st) {
        st.PauseTiming();
        BrowserState state;
        browser::FolderBrowser browser(state, icons);
        st.ResumeTiming();
        browser.ListFolder(folder("walk/b"));
        benchmark::DoNotOptimize(browser.model()->count());
    }
}

void BM_MoveDownIntoBig(benchmark::State& st) {
    OneIcon icons;
    QuietPorts ports;
    for (auto _ : st) {
        st.PauseTiming();
        BrowserState state;
        browser::FolderBrowser browser(state, icons);
        browser::Navigator nav(state, browser, ports);
        browser.OpenPath(folder("walk/a") + "09.jpg");
        st.ResumeTiming();
        nav.MoveDown(1);
        st.PauseTiming();
        if (browser.model()->count() != kBigFolder || browser.selectedRow() != 0) st.SkipWithError("walk went wrong");
        st.ResumeTiming();
    }
}

void BM_ListFolderSearch(benchmark::State& st) {
    OneIcon icons;
    for (auto _ : st) {
        st.PauseTiming();
        BrowserState state;
        browser::FolderBrowser browser(state, icons);
        st.ResumeTiming();
        browser.ListFolder(folder("search"));
        benchmark::DoNotOptimize(browser.model()->count());
    }
}

// One keystroke: from `before` (already applied) to `after`.
void searchKeystroke(benchmark::State& st, const QString& before, const QString& after) {
    OneIcon icons;
    QuietPorts ports;
    BrowserState state;
    browser::FolderBrowser browser(state, icons);
    browser::SearchFilter filter(state, browser, ports);
    browser.ListFolder(folder("search"));
    state.searchActive = true;
    int listed = 0;
    for (auto _ : st) {
        st.PauseTiming();
        ports.text = before;
        filter.ApplySearchFilter();
        ports.text = after;
        st.ResumeTiming();
        filter.ApplySearchFilter();
        st.PauseTiming();
        listed = browser.model()->count();
        st.ResumeTiming();
    }
    st.counters["rows_after"] = listed;
}

void BM_SearchNarrow(benchmark::State& st) {
    searchKeystroke(st, QString(), QStringLiteral("2"));
}

void BM_SearchWiden(benchmark::State& st) {
    searchKeystroke(st, QStringLiteral("2"), QString());
}

// 10,000 files created by another thread while the folder is listed and
// watched; every notice re-lists on this thread, as the viewer does.
void BM_WatcherBurst(benchmark::State& st) {
    OneIcon icons;
    const std::string dir = benchRoot() + "/burst";
    for (auto _ : st) {
        st.PauseTiming();
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir));
        BrowserState state;
        browser::FolderBrowser browser(state, icons);
        browser.ListFolder(QString::fromStdString(dir + "/"));
        std::atomic<int> notices{0};
        platform::FolderWatcher watcher(QString::fromStdString(dir + "/"), [&] { ++notices; });
        while (!watcher.ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        st.ResumeTiming();

        std::atomic<bool> done{false};
        QElapsedTimer sinceLast;
        std::thread writer([&] {
            char name[64];
            for (int i = 0; i < kBigFolder; ++i) {
                std::snprintf(name, sizeof name, "/%05d.jpg", i);
                touch(dir + name);
            }
            sinceLast.start();
            done = true;
        });
        int relists = 0, seen = 0;
        while (!(done && browser.model()->count() == kBigFolder)) {
            if (notices.load() > seen) {
                seen = notices.load();
                browser.RelistKeepingSelection();
                ++relists;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const double lagMs = sinceLast.nsecsElapsed() / 1e6;
        writer.join();
        st.counters["relistings"] = relists;
        st.counters["last_change_to_list_ms"] = lagMs;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ensureTrees();
    auto reg = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    reg("ListFolder(10k)", BM_ListFolderBig, 10);
    reg("MoveDown into 10k", BM_MoveDownIntoBig, 10);
    reg("ListFolder(100k)", BM_ListFolderSearch, 5);
    reg("Search narrow (100k)", BM_SearchNarrow, 5);
    reg("Search widen (100k)", BM_SearchWiden, 5);
    reg("Watcher burst (10k)", BM_WatcherBurst, 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
