#pragma once
// The slideshow: from the selected entry, full screen, one entry after the
// other as the Down key walks them (on into the next folder when that
// setting is on), each picture for the interval, each video to its end.
// Folders and encrypted entries whose password is not remembered are passed
// over without a stop (and without a prompt: the controller answers the
// prompt itself while a show runs). A video the player cannot play is passed
// over once the player says so, or once it has not been playing for a
// bounded time (it never started, or it stopped short of its end); the
// status line says why. The show ends when the walk cannot go on, or when
// the user presses a key or clicks (the controller calls stop).
//
// Thread: the user-interface thread. The interval runs on a timer; nothing
// blocks.

#include <QObject>
#include <QString>
#include <QTimer>

namespace telvarin::browser {

// What the show makes of the selected entry.
enum class SlideKind {
    Picture,  // shown for the interval
    Video,    // played to its end
    Skip,     // passed over at once: a folder, an encrypted entry without its password, nothing selected
};

// What the show asks of the viewer.
class SlideshowPorts {
public:
    virtual ~SlideshowPorts() = default;
    // One step of the walk (MoveDown(1)); false when the selection stayed
    // where it was (the end of the walk).
    virtual bool stepForward() = 0;
    virtual SlideKind selectedSlide() const = 0;
    virtual bool fullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    // Whether the player is playing the medium it holds now.
    virtual bool videoPlaying() const = 0;
    // Puts `text` on the status line: why the show passed over an entry.
    virtual void setStatus(const QString& text) = 0;
};

// Shortest and longest interval, seconds (the setting is kept within them).
inline constexpr int kMinSlideSeconds = 1;
inline constexpr int kMaxSlideSeconds = 3600;
inline constexpr int kDefaultSlideSeconds = 4;

// How long a video may go without playing (before its start, or stopped
// short of its end) before the show passes over it, milliseconds. Long
// enough for the player's first opening on a busy machine and for an
// encrypted video's check.
inline constexpr int kVideoStallLimitMs = 15000;

// The setting as stored: anything outside the bounds comes back within them.
int BoundedSlideSeconds(int seconds);

class Slideshow final : public QObject {
    Q_OBJECT
public:
    explicit Slideshow(SlideshowPorts& ports, QObject* parent = nullptr);

    // Starts on the selected entry, in full screen; each picture shown for
    // `intervalMs` milliseconds (at least 1). A running show starts over.
    void start(int intervalMs);
    // Ends the show; full screen is left when the show turned it on.
    void stop();
    bool running() const { return running_; }
    // The player reached the end of the video shown: the show goes on.
    void mediaEnded();
    // The player cannot play the video shown (it said why on the status
    // line): the show goes on at once. Said of anything else, nothing.
    void mediaFailed();
    // The opening of the selected entry ended (a picture can still be
    // decoding when the show comes to it): one that then has nothing to show
    // is passed over at once instead of standing for the whole interval.
    void openingFinished();
    // Whether the player is playing now (playing or filling its buffer): a
    // video not playing for videoStallLimit() is passed over.
    void playerPlaying(bool playing);
    void setVideoStallLimit(int ms) { stallLimitMs_ = ms; }
    int videoStallLimit() const { return stallLimitMs_; }

signals:
    void finished();

private:
    void show();     // waits on the selected entry as its kind says
    void advance();  // the next entry of the walk
    // Passes over the video waited for, from the event loop.
    void passOverVideo();

    SlideshowPorts& ports_;
    QTimer timer_;
    QTimer stall_;  // runs while the video waited for is not playing
    int intervalMs_ = kDefaultSlideSeconds * 1000;  // how long a picture stays
    bool running_ = false;
    bool enteredFullScreen_ = false;
    bool waitingForVideo_ = false;
    int stallLimitMs_ = kVideoStallLimitMs;
};

} // namespace telvarin::browser
