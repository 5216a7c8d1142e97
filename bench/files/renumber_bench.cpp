// Renumbering a folder of 10,000 files against its anchor, a plain `mv` loop
// doing the same two passes, in one run:
//
//   ours      RenumberFiles: the whole plan checked against the folder, then
//             10,000 renames to "_" + name and 10,000 renames to the new names
//   mv loop   `sh` running `mv -n -- old _old` for every file, then
//             `mv -n -- _old new` for every file (the same names, same order)
//
// Both work on identical fresh folders under $TELVARIN_BENCH_DIR (default
// /tmp/telvarin-renumber-bench), made anew for every run. Prints wall and
// processor time (the mv loop's includes its children) and the ratio
// ours / mv loop. Usage: renumber_bench [files] [runs of ours]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/renumber.h"
#include "platform/native_path.h"

using namespace telvarin;

namespace {

double cpuSeconds(int who) {
    rusage u {};
    ::getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QStringList makeFolder(const QString& folder, int count) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("DSC%1.JPG").arg(i * 3 + 17, 5, 10, QLatin1Char('0'));
        const int fd = ::open(platform::encodePath(folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::close(fd);
        names << name;
    }
    return names;
}

struct Timing {
    double wallMs, cpuMs;
};

Timing ours(const QString& folder, const QStringList& names) {
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    const files::RenumberOutcome out = files::RenumberFiles(folder, names, 1);
    const double wall = t.nsecsElapsed() / 1e6;
    const double cpu = (cpuSeconds(RUSAGE_SELF) - cpu0) * 1e3;
    if (out.error != 0) std::fprintf(stderr, "renumbering failed: %d\n", out.error);
    return {wall, cpu};
}

std::string quoted(const QString& name) {
    return "'" + platform::encodePath(name).toStdString() + "'";  // the names hold no quote
}

Timing mvLoop(const QString& folder, const QStringList& names) {
    std::string script = "cd '" + platform::encodePath(folder).toStdString() + "' || exit 1\n";
    for (const QString& n : names) script += "mv -n -- " + quoted(n) + " " + quoted("_" + n) + "\n";
    qint64 number = 1;
    for (const QString& n : names)
        script += "mv -n -- " + quoted("_" + n) + " " + quoted(files::RenumberName(n, number++)) + "\n";
    const std::string path = platform::encodePath(folder).toStdString() + "../mv-loop.sh";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    if (std::system(("sh " + path).c_str()) != 0) std::fprintf(stderr, "mv loop failed\n");
    return {t.nsecsElapsed() / 1e6, (cpuSeconds(RUSAGE_CHILDREN) - cpu0) * 1e3};
}

bool renumbered(const QString& folder, const QStringList& names) {
    qint64 number = 1;
    for (const QString& n : names)
        if (!QFileInfo::exists(folder + files::RenumberName(n, number++))) return false;
    return QDir(folder).entryList(QDir::Files).size() == names.size();
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const QByteArray env = qgetenv("TELVARIN_BENCH_DIR");
    const QString base = (env.isEmpty() ? QStringLiteral("/tmp/telvarin-renumber-bench") : QString::fromLocal8Bit(env)) +
                         QLatin1Char('/');
    const QString a = base + "ours/", b = base + "mv/";

    std::vector<Timing> mine;
    for (int r = 0; r < runs; ++r) {
        const QStringList names = makeFolder(a, count);
        ::sync();
        mine.push_back(ours(a, names));
        if (!renumbered(a, names)) std::fprintf(stderr, "ours: wrong result\n");
    }
    const QStringList names = makeFolder(b, count);
    ::sync();
    const Timing anchor = mvLoop(b, names);
    if (!renumbered(b, names)) std::fprintf(stderr, "mv loop: wrong result\n");

    std::sort(mine.begin(), mine.end(), [](const Timing& x, const Timing& y) { return x.wallMs < y.wallMs; });
    const Timing median = mine[mine.size() / 2];
    std::printf("renumbering %d files (two passes, %d renames)\n", count, 2 * count);
    std::printf("  ours (median of %d)  wall %9.1f ms   processor %9.1f ms\n", runs, median.wallMs, median.cpuMs);
    std::printf("  mv loop (anchor)     wall %9.1f ms   processor %9.1f ms\n", anchor.wallMs, anchor.cpuMs);
    std::printf("  ratio ours / mv      wall %9.4fx   processor %9.4fx   (goal: at most 1x)\n",
                median.wallMs / anchor.wallMs, median.cpuMs / anchor.cpuMs);
    QDir(base).removeRecursively();
    return 0;
}
