#include "browser/slideshow.h"

#include <algorithm>

namespace telvarin::browser {

int BoundedSlideSeconds(int seconds) {
    return std::clamp(seconds, kMinSlideSeconds, kMaxSlideSeconds);
}

Slideshow::Slideshow(SlideshowPorts& ports, QObject* parent) : QObject(parent), ports_(ports) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Slideshow::advance);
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
    if (enteredFullScreen_ && ports_.fullScreen()) ports_.setFullScreen(false);
    enteredFullScreen_ = false;
    emit finished();
}

void Slideshow::mediaEnded() {
    if (!running_ || !waitingForVideo_) return;
    waitingForVideo_ = false;
    advance();
}

void Slideshow::show() {
    if (!running_) return;
    switch (ports_.selectedSlide()) {
    case SlideKind::Picture:
        timer_.start(intervalMs_);
        break;
    case SlideKind::Video:
        waitingForVideo_ = true;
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
