#pragma once
// The slideshow: from the selected entry, full screen, one entry after the
// other as the Down key walks them (on into the next folder when that
// setting is on), each picture for the interval, each video to its end.
// Folders and encrypted entries whose password is not remembered are passed
// over without a stop (and without a prompt: the controller answers the
// prompt itself while a show runs). The show ends when the walk cannot go
// on, or when the user presses a key or clicks (the controller calls stop).
//
// Thread: the user-interface thread. The interval runs on a timer; nothing
// blocks.

#include <QObject>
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
};

// Shortest and longest interval, seconds (the setting is kept within them).
inline constexpr int kMinSlideSeconds = 1;
inline constexpr int kMaxSlideSeconds = 3600;
inline constexpr int kDefaultSlideSeconds = 4;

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

signals:
    void finished();

private:
    void show();     // waits on the selected entry as its kind says
    void advance();  // the next entry of the walk

    SlideshowPorts& ports_;
    QTimer timer_;
    int intervalMs_ = kDefaultSlideSeconds * 1000;  // how long a picture stays
    bool running_ = false;
    bool enteredFullScreen_ = false;
    bool waitingForVideo_ = false;
};

} // namespace telvarin::browser
