#pragma once
// The media player created on first use. Starting the program to look at
// pictures loads no media library and opens no sound device: the Qt
// Multimedia player (and GStreamer, PulseAudio...) comes with the first video
// or sound. Until then the properties are kept here and the states read as
// "nothing open".
//
// widget() is a container that exists from the start (the window lays it out);
// the real player's video widget fills it once made.

#include <memory>
#include <thread>

#include "platform/media_player.h"

class QWidget;

namespace telvarin::platform {

class LazyMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit LazyMediaPlayer(QWidget* parent);
    ~LazyMediaPlayer() override;

    // Whether the real player exists yet (tests, start-up figures).
    bool loaded() const { return real_ != nullptr; }

    // Loads the media libraries on a thread of its own, then makes the real
    // player (on this thread) and emits prepared().
    void prepare() override;
    bool ready() const override { return real_ != nullptr; }
    QString url() const override;
    void setUrl(const QString& path) override;
    void setSourceDevice(const QString& path, std::unique_ptr<QIODevice> device) override;
    bool playsFromDevice() const override;
    int openState() const override;
    int playState() const override;
    void play() override;
    void pause() override;
    void stop() override;
    int volume() const override;
    void setVolume(int v) override;
    QString uiMode() const override;
    void setUiMode(const QString& mode) override;
    bool enableContextMenu() const override;
    void setEnableContextMenu(bool on) override;
    bool fullScreen() const override;
    void setFullScreen(bool on) override;
    bool stretchToFit() const override;
    void setStretchToFit(bool on) override;
    QString playlistName() const override;
    void setPlaylistName(const QString& name) override;
    int imageSourceWidth() const override;
    int imageSourceHeight() const override;
    QString durationString() const override;
    QString errorText() const override;
    QWidget* widget() override;
    void setObjectRects(const QRect& position) override;

private:
    MediaPlayer& real();

    QWidget* container_;
    std::unique_ptr<MediaPlayer> real_;
    std::thread loader_;  // LoadMediaLibraries, started by prepare()
    NullMediaPlayer held_;  // the properties until the real player exists
};

} // namespace telvarin::platform
