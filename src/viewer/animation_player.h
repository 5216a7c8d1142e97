#pragma once
// Plays an animated picture (GIF, WebP) in the picture area: each frame for
// its own delay, as often as the file says, frames decoded as they are shown
// (one decoded ahead on a thread of the player's own, never the whole
// animation), handed to a sink that draws them where the still picture stood
// (fitted, zoomed or full screen alike: the sink only swaps the pixels).
//
// stop() ends it at once: the next picture, a video or a new fit never waits
// for more than the frame being decoded. A frame that cannot be decoded ends
// the animation where it stands (the last good frame stays).
//
// Thread: start, stop and the sink run on the thread that owns the player
// (the user-interface thread); decoding runs on the player's thread.

#include <QImage>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "formats/animation.h"

namespace telvarin::viewer {

class AnimationPlayer : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QImage& frame)>;

    explicit AnimationPlayer(Sink sink, QObject* parent = nullptr);
    ~AnimationPlayer() override;  // stops

    // Plays `animation` from its first frame, which is shown at once; a
    // running animation is stopped first.
    void start(std::unique_ptr<formats::AnimationDecoder> animation);
    void stop();
    bool playing() const { return thread_.joinable(); }
    // Frames shown since start (tests, the status of a paint log).
    std::uint64_t shown() const { return shown_; }

signals:
    // A frame was decoded on the player's thread (queued to this one).
    void frameReady();

private:
    struct Decoded {
        QImage image;
        std::uint32_t delayMs = 0;
        bool end = false;  // the animation is over (or failed)
    };
    void run(formats::AnimationDecoder* animation);
    void showNext();

    Sink sink_;
    QTimer timer_;
    std::unique_ptr<formats::AnimationDecoder> animation_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::optional<Decoded> ready_;  // the frame decoded ahead
    bool due_ = false;              // the shown frame's time is up
    bool stop_ = false;
    std::uint64_t shown_ = 0;
};

} // namespace telvarin::viewer
