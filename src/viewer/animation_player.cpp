#include "viewer/animation_player.h"

#include <exception>

#include "viewer/picture_loader.h"

namespace telvarin::viewer {

AnimationPlayer::AnimationPlayer(Sink sink, QObject* parent) : QObject(parent), sink_(std::move(sink)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        due_ = true;
        showNext();
    });
    connect(this, &AnimationPlayer::frameReady, this, [this] {
        if (due_) showNext();
    }, Qt::QueuedConnection);
}

AnimationPlayer::~AnimationPlayer() {
    stop();
}

void AnimationPlayer::start(std::unique_ptr<formats::AnimationDecoder> animation) {
    stop();
    if (!animation) return;
    animation_ = std::move(animation);
    stop_ = false;
    ready_.reset();
    shown_ = 0;
    due_ = true;  // the first frame is shown as soon as it is there
    thread_ = std::thread([this, a = animation_.get()] { run(a); });
}

void AnimationPlayer::stop() {
    timer_.stop();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wanted_.notify_all();
    if (thread_.joinable()) thread_.join();
    animation_.reset();
    ready_.reset();
    due_ = false;
}

void AnimationPlayer::run(formats::AnimationDecoder* animation) {
    for (;;) {
        Decoded next;
        try {
            formats::AnimationFrame frame;
            if (animation->Next(frame)) {
                next.image = WrapBitmap(std::move(frame.picture));
                next.delayMs = frame.delayMs;
            }
            next.end = next.image.isNull();
        } catch (const std::exception&) {
            next.end = true;  // damaged data: the last good frame stays
        }
        std::unique_lock lock(mutex_);
        wanted_.wait(lock, [this] { return stop_ || !ready_; });
        if (stop_) return;
        const bool end = next.end;
        ready_ = std::move(next);
        lock.unlock();
        emit frameReady();
        if (end) return;
    }
}

void AnimationPlayer::showNext() {
    if (!animation_) return;
    std::optional<Decoded> next;
    {
        std::lock_guard lock(mutex_);
        next.swap(ready_);
    }
    if (!next) return;  // still decoding: shown when it arrives (due_ stays set)
    wanted_.notify_all();
    due_ = false;
    if (next->end) return;  // the last frame stays on screen
    sink_(next->image);
    ++shown_;
    timer_.start(static_cast<int>(next->delayMs));
}

} // namespace telvarin::viewer
