#include "browser/slideshow.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace telvarin::browser {

int BoundedSlideSeconds(int seconds) {
    return std::clamp(seconds, kMinSlideSeconds, kMaxSlideSeconds);
}

Slideshow::Slideshow(SlideshowPorts& ports, QObject* parent) : QObject(parent), ports_(ports) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Slideshow::advance);
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] {
        if (!running_ || !waitingForVideo_) return;
        const int seconds = (stallLimitMs_ + 999) / 1000;
        ports_.setStatus(QCoreApplication::translate("browser", "El video no se reprodujo en %1 segundos: la "
                                                                "presentación sigue")
                             .arg(QLocale().toString(seconds)));
        passOverVideo();
    });
}

void Slideshow::start(int intervalMs) {
    intervalMs_ = std::max(intervalMs, 1);
    if (!running_) enteredFullScreen_ = !ports_.fullScreen();
    running_ = true;
    if (!ports_.fullScreen()) ports_.setFullScreen(true);
    show();
}

void Slideshow::stop() {
    if (!running_) return;
    running_ = false;
    waitingForVideo_ = false;
    timer_.stop();
    stall_.stop();
    if (enteredFullScreen_ && ports_.fullScreen()) ports_.setFullScreen(false);
    enteredFullScreen_ = false;
    emit finished();
}

void Slideshow::mediaEnded() {
    if (!running_ || !waitingForVideo_) return;
    waitingForVideo_ = false;
    stall_.stop();
    advance();
}

void Slideshow::mediaFailed() {
    if (!running_ || !waitingForVideo_) return;
    passOverVideo();
}

void Slideshow::openingFinished() {
    if (!running_ || waitingForVideo_ || !timer_.isActive()) return;
    if (ports_.selectedSlide() == SlideKind::Skip) timer_.start(0);
}

void Slideshow::playerPlaying(bool playing) {
    if (!running_ || !waitingForVideo_) return;
    if (playing) stall_.stop();
    else if (!stall_.isActive()) stall_.start(stallLimitMs_);
}

void Slideshow::passOverVideo() {
    waitingForVideo_ = false;
    stall_.stop();
    // On the event loop, as a passed-over entry is: a run of videos that
    // fail at once keeps the window answering.
    timer_.start(0);
}

void Slideshow::show() {
    if (!running_) return;
    switch (ports_.selectedSlide()) {
    case SlideKind::Picture:
        timer_.start(intervalMs_);
        break;
    case SlideKind::Video:
        // An encrypted video may be playing already (it plays while its
        // check runs); the wait for the start of any other is bounded too.
        waitingForVideo_ = true;
        if (!ports_.videoPlaying()) stall_.start(stallLimitMs_);
        break;
    case SlideKind::Skip:
        // On the event loop, so that a long run of folders to pass keeps the
        // window answering (and a key can still end the show).
        timer_.start(0);
        break;
    }
}

void Slideshow::advance() {
    if (!running_) return;
    if (!ports_.stepForward()) {
        stop();
        return;
    }
    show();
}

} // namespace telvarin::browser
