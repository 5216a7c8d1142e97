#pragma once
// The embedded media player as the viewer uses it: open a file by path
// (asynchronously), play, pause, stop, volume, a transport bar, full screen,
// stretch-to-fit, the medium's pixel size and duration text, and four events.
// The numbers of the open and play states are those the viewer compares with.
//
// Two implementations: createMediaPlayer() (platform/desktop/qt_media_player.h)
// gives the one on Qt Multimedia; NullMediaPlayer holds the properties and
// never opens anything (for logic tests and for a build or desktop without
// multimedia).
//
// Thread: the user-interface thread; events are emitted there.

#include <QIODevice>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace telvarin::platform {

// Open states (only those the player reports).
enum OpenState : int {
    kOpenUndefined = 0,      // nothing held, or the medium could not be opened
    kOpenMediaChanging = 8,  // a new address was set
    kOpenMediaLoading = 11,
    kOpenMediaOpen = 13,     // open and ready to play
};

// Play states.
enum PlayState : int {
    kPlayUndefined = 0,
    kPlayStopped = 1,
    kPlayPaused = 2,
    kPlayPlaying = 3,
    kPlayBuffering = 6,
    kPlayMediaEnded = 8,
};

// Shift state bits of the key event.
enum KeyShift : int { kShiftShift = 1, kShiftCtrl = 2, kShiftAlt = 4 };

// Duration as display text: "m:ss" under an hour, "h:mm:ss" from an hour on;
// milliseconds rounded to the nearest second; negative counts as 0.
QString durationText(qint64 milliseconds);

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr) : QObject(parent) {}
    ~MediaPlayer() override = default;

    // Gets ready to open a medium soon: a player made on first use loads its
    // media libraries now, so that they are not loaded while the user waits
    // for the first frame. That takes a few hundred milliseconds, and seconds
    // the first time on an account (GStreamer builds its plug-in registry):
    // the slow part runs on a thread of its own, and prepared() is emitted on
    // this thread once ready() is true. Until then nothing else may be asked
    // of the player (it would wait for the libraries on this thread).
    virtual void prepare() {}
    virtual bool ready() const { return true; }

    // The medium's path. Setting a path opens it asynchronously (open-state
    // events follow, 13 when ready); setting it empty unloads.
    virtual QString url() const { return url_; }
    virtual void setUrl(const QString& path) {
        device_.reset();
        url_ = path;
    }
    // Opens a medium read from `device` (open, readable, random access), which
    // the player keeps until another medium is set; `path` names what it
    // holds (url() reads it, and its extension helps find the format). The
    // same events follow as for setUrl.
    virtual void setSourceDevice(const QString& path, std::unique_ptr<QIODevice> device) {
        device_ = std::move(device);
        url_ = path;
    }
    // Whether the medium held comes from a device.
    virtual bool playsFromDevice() const { return device_ != nullptr; }

    virtual int openState() const { return kOpenUndefined; }
    virtual int playState() const { return kPlayUndefined; }
    virtual void play() {}
    virtual void pause() {}
    virtual void stop() {}

    // 0 to 100.
    virtual int volume() const { return volume_; }
    virtual void setVolume(int v) { volume_ = v < 0 ? 0 : (v > 100 ? 100 : v); }

    // "full": the transport bar is shown; "none" (and anything else): only the picture.
    virtual QString uiMode() const { return uiMode_; }
    virtual void setUiMode(const QString& mode) { uiMode_ = mode; }

    virtual bool enableContextMenu() const { return contextMenu_; }
    virtual void setEnableContextMenu(bool on) { contextMenu_ = on; }

    // The player's own full-screen mode.
    virtual bool fullScreen() const { return fullScreen_; }
    virtual void setFullScreen(bool on) { fullScreen_ = on; }

    // true: the picture fills the area, ignoring its aspect ratio.
    virtual bool stretchToFit() const { return stretch_; }
    virtual void setStretchToFit(bool on) { stretch_ = on; }

    virtual QString playlistName() const { return playlistName_; }
    virtual void setPlaylistName(const QString& name) { playlistName_ = name; }

    // Pixel size of the video (0 and 0 for sound or nothing open).
    virtual int imageSourceWidth() const { return 0; }
    virtual int imageSourceHeight() const { return 0; }
    // Duration of the open medium, see durationText(); empty when nothing is open.
    virtual QString durationString() const { return {}; }
    // Why the medium held cannot be played, in the player's own words (the
    // media framework's, untranslated); empty when nothing failed.
    virtual QString errorText() const { return {}; }

    // The widget to place in the player panel; nullptr when there is none.
    virtual QWidget* widget() { return nullptr; }
    // Position (and clip) rectangle of the video area in its parent.
    virtual void setObjectRects(const QRect& position) { rect_ = position; }

signals:
    void openStateChange(int newState);
    void playStateChange(int newState);
    // Anything else changed, the medium's size and duration included (they
    // may become known only after "open").
    void statusChange();
    // keyCode: the toolkit's key code; shift: KeyShift bits.
    void keyDown(int keyCode, int shift);
    // prepare() is done: ready() is true.
    void prepared();

private:
    QString url_;
    std::unique_ptr<QIODevice> device_;
    int volume_ = 100;
    QString uiMode_ = QStringLiteral("full");
    bool contextMenu_ = true;
    bool fullScreen_ = false;
    bool stretch_ = false;
    QString playlistName_;
    QRect rect_;
};

// Holds the properties; opens nothing and reports no events.
class NullMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    using MediaPlayer::MediaPlayer;
};

} // namespace telvarin::platform
