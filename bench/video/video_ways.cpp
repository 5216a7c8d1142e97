// The two ways of playing an encrypted video, one way per process, each
// through the program's own pieces in the order the video opening uses them:
//
//   memory  the player reads a DecipheringDevice on the container at once
//           while the worker's checksum pass (no target) runs on that very
//           container beside it;
//   file    the worker's checksum pass and its writing pass into a new file
//           of the private folder, then the player plays that file.
//
// The player is the program's Qt Multimedia player (with its video widget
// and transport bar), made before the clock starts, as in a program that has
// already played something. Prints one line of figures:
//
//   decrypt_ms    from the start to the worker's end
//   first_ms      from the start to the first frame handed to the video widget
//   seek_ms       from a drag of the position bar to the middle until a frame
//                 of the new place arrives
//   cpu_ms        processor time of the whole process (all threads) while it
//                 plays for 10 s (from the middle, through the end and the
//                 replay from the start, as the program loops every medium)
//   peak_kib      the process's peak resident memory (VmHWM)
//
//   video_ways memory|file ENCRYPTED_VIDEO PASSWORD_FILE
//
// Run under a display (bench/video/video.sh starts its own Xvfb).

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSlider>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>

#include "crypto/commands/async_decrypt.h"
#include "crypto/commands/deciphering_device.h"
#include "crypto/container.h"
#include "crypto/password.h"
#include "platform/desktop/qt_media_player.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"
#include "platform/temp_files.h"

namespace {

using namespace telvarin;

constexpr int kTimeoutMs = 60000;
constexpr int kPlayingMs = 10000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "video_ways: %s\n", what);
    std::exit(1);
}

// Runs the event loop until `done` holds (looked at every millisecond).
void waitFor(const std::function<bool()>& done, const char* what) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > kTimeoutMs) loop.quit();
    });
    look.start();
    if (!done()) loop.exec();
    if (!done()) fail(what);
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processor time of all the process's threads.
long long cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

long long peakKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

QString plainName(const QString& path) {
    return platform::decodePath(
        QByteArray::fromStdString(crypto::PlainName(platform::encodePath(path).toStdString())));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4 || (std::string(argv[1]) != "memory" && std::string(argv[1]) != "file")) {
        std::fprintf(stderr, "usage: video_ways memory|file ENCRYPTED_VIDEO PASSWORD_FILE\n");
        return 2;
    }
    const bool fromMemory = std::string(argv[1]) == "memory";
    // The program always holds absolute paths (a relative one would make a
    // file URL whose host is the name).
    char* absolute = ::realpath(argv[2], nullptr);
    if (!absolute) fail("the video cannot be found");
    const QString path = platform::decodePath(QByteArray(absolute));
    std::free(absolute);
    std::string password;
    std::getline(std::ifstream(argv[3]), password);
    const crypto::Password key = crypto::Password::FromCp1252(password);

    QWidget panel;
    panel.resize(960, 600);
    auto player = platform::createMediaPlayer(&panel);
    player->widget()->setGeometry(0, 0, 960, 600);
    panel.show();
    auto* video = player->widget()->findChild<QVideoWidget*>();
    QSlider* position = nullptr;
    for (auto* s : player->widget()->findChildren<QSlider*>())
        if (s->toolTip() == QStringLiteral("Posición")) position = s;
    if (!video || !position) fail("the player's video widget or position bar is missing");

    QElapsedTimer clock;
    qint64 frameAt = -1;      // when the last frame arrived
    qint64 frameStart = -1;   // its presentation time, microseconds
    QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, [&](const QVideoFrame& f) {
        if (!f.isValid()) return;
        frameAt = clock.elapsed();
        frameStart = f.startTime();
    });
    // What the opening does at the end: play again.
    QObject::connect(player.get(), &platform::MediaPlayer::playStateChange, [&](int s) {
        if (s == platform::kPlayMediaEnded) QTimer::singleShot(100, [&] { player->play(); });
    });
    // What the opening does once the medium is open.
    QObject::connect(player.get(), &platform::MediaPlayer::openStateChange, [&](int s) {
        if (s != platform::kOpenMediaOpen) return;
        player->setVolume(100);
        player->play();
    });

    QString target;
    if (!fromMemory) {
        const auto folder = platform::privateFolder();
        if (!folder) fail("no private folder");
        target = platform::FreeTempNameFor(*folder + QStringLiteral("/msidtf"), path, &plainName);
    }

    clock.start();
    crypto::TAsyncDecryptFile worker(path, target, key);
    if (fromMemory) {
        auto container = std::make_shared<crypto::FileSource>(platform::encodePath(path).toStdString());
        const auto plainBytes = crypto::PlainLengthOf(*container, key);
        if (!plainBytes) fail("the container's length shows a wrong password");
        auto device = std::make_unique<crypto::DecipheringDevice>(container, key, *plainBytes);
        if (!device->open(QIODevice::ReadOnly)) fail("the deciphering device did not open");
        worker.useOpenContainer(container);
        player->setSourceDevice(path, std::move(device));
    }
    worker.Start();
    waitFor([&] { return worker.finished(); }, "the worker did not end");
    const qint64 decrypted = clock.elapsed();
    if (!worker.ok()) fail("the worker failed (wrong password?)");
    if (!fromMemory) player->setUrl(target);
    waitFor([&] { return frameAt >= 0; }, "no frame");
    const qint64 first = frameAt;

    // A drag of the position bar to the middle, while playing.
    pause(1000);
    waitFor([&] { return position->maximum() > 0; }, "no duration");
    const int middle = position->maximum() / 2;
    const qint64 seekStart = clock.elapsed();
    position->setSliderDown(true);
    position->setSliderPosition(middle);
    position->setSliderDown(false);
    // Frames of the old place may still arrive: the new place's frame is the
    // one whose presentation time is within a second after the middle.
    waitFor(
        [&] {
            return frameAt >= seekStart && frameStart >= (middle - 50) * 1000LL &&
                   frameStart < (middle + 1000) * 1000LL;
        },
        "no frame after the seek");
    const qint64 seek = frameAt - seekStart;

    pause(500);
    const long long cpuBefore = cpuMs();
    const qint64 playStart = clock.elapsed();
    pause(kPlayingMs);
    const long long cpu = cpuMs() - cpuBefore;
    if (clock.elapsed() - playStart < kPlayingMs) fail("the playing period ended early");

    const long long peak = peakKib();
    player->setUrl(QString());
    if (!target.isEmpty()) QFile::remove(target);
    std::printf("way=%s decrypt_ms=%lld first_ms=%lld seek_ms=%lld cpu_ms=%lld peak_kib=%lld\n", argv[1],
                static_cast<long long>(decrypted), static_cast<long long>(first), static_cast<long long>(seek), cpu,
                peak);
    return 0;
}
