// The media player on Qt Multimedia (GStreamer underneath on Debian): a
// QMediaPlayer drawing into a QVideoWidget, with a small transport bar of our
// own under the picture, all inside one container widget.

#include <climits>

#include <QAction>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLibrary>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>

#include "platform/desktop/qt_media_player.h"
#include "platform/native_path.h"

namespace telvarin::platform {
namespace {

int shiftBits(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= kShiftShift;
    if (m & Qt::ControlModifier) s |= kShiftCtrl;
    if (m & Qt::AltModifier) s |= kShiftAlt;
    return s;
}

// A file URL from the path's own bytes (percent-encoded), so that a name that
// is not UTF-8 still names its file.
QUrl fileUrl(const QString& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + encodePath(path).toPercentEncoding("/"));
}

class QtMediaPlayer final : public MediaPlayer {
public:
    explicit QtMediaPlayer(QWidget* parent) : container_(new QWidget(parent)) {
        container_->setObjectName(QStringLiteral("WMP"));
        container_->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(container_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        video_ = new QVideoWidget(container_);
        video_->setAspectRatioMode(Qt::KeepAspectRatio);
        layout->addWidget(video_, 1);
        buildBar(layout);

        // Always with a sound output: without one, a medium that has sound
        // fails; with one, it also plays (silently) on a machine with no sound
        // device.
        audio_ = new QAudioOutput(&player_);
        player_.setAudioOutput(audio_);
        player_.setVideoOutput(video_);
        // The size and the duration are often known only once frames flow,
        // after "open": their arrival is a status change.
        connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (!f.isValid() || f.width() <= 0 || f.height() <= 0 || f.size() == frame_) return;
            const bool first = !frame_.isValid();
            frame_ = f.size();
            if (first) noteFirstFrame();
            emit statusChange();
        });
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus s) { onMediaStatus(s); });
        connect(&player_, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState s) { onPlaybackState(s); });
        connect(&player_, &QMediaPlayer::errorOccurred, this, [this] { emit statusChange(); });
        connect(&player_, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
            position_->setRange(0, static_cast<int>(std::min<qint64>(d, INT_MAX)));
            emit statusChange();
        });
        connect(&player_, &QMediaPlayer::positionChanged, this, [this](qint64 p) {
            if (!position_->isSliderDown()) position_->setValue(static_cast<int>(std::min<qint64>(p, INT_MAX)));
        });

        container_->installEventFilter(this);
        video_->installEventFilter(this);
        applyContextMenu();
        setVolume(MediaPlayer::volume());
    }

    ~QtMediaPlayer() override {
        player_.stop();
        player_.setVideoOutput(nullptr);
        delete container_.data();  // may already be gone with its parent window
    }

    void setUrl(const QString& path) override {
        // The toolkit ignores a source equal to the one it holds, so the same
        // file opened again after a stop would never report "open": unload
        // first (also before the device the player reads goes).
        player_.setSource(QUrl());
        MediaPlayer::setUrl(path);
        startOpening(path);
        if (!path.isEmpty()) player_.setSource(fileUrl(path));
    }

    void setSourceDevice(const QString& path, std::unique_ptr<QIODevice> device) override {
        player_.setSource(QUrl());
        QIODevice* d = device.get();
        MediaPlayer::setSourceDevice(path, std::move(device));
        startOpening(path);
        if (d) player_.setSourceDevice(d, fileUrl(path));
    }

    int openState() const override { return openState_; }
    int playState() const override { return playState_; }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void stop() override { player_.stop(); }

    void setVolume(int v) override {
        MediaPlayer::setVolume(v);
        if (audio_) audio_->setVolume(static_cast<float>(MediaPlayer::volume()) / 100.0f);
        volumeSlider_->setValue(MediaPlayer::volume());
    }

    void setUiMode(const QString& mode) override {
        MediaPlayer::setUiMode(mode);
        bar_->setVisible(mode == QLatin1String("full"));
    }

    void setEnableContextMenu(bool on) override {
        MediaPlayer::setEnableContextMenu(on);
        applyContextMenu();
    }

    void setFullScreen(bool on) override {
        MediaPlayer::setFullScreen(on);
        video_->setFullScreen(on);
    }

    void setStretchToFit(bool on) override {
        MediaPlayer::setStretchToFit(on);
        video_->setAspectRatioMode(on ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    }

    int imageSourceWidth() const override { return sourceSize().width(); }
    int imageSourceHeight() const override { return sourceSize().height(); }

    QString durationString() const override {
        if (openState_ != kOpenMediaOpen) return {};
        return durationText(player_.duration());
    }

    QString errorText() const override {
        return player_.error() == QMediaPlayer::NoError ? QString() : player_.errorString();
    }

    QWidget* widget() override { return container_; }

    void setObjectRects(const QRect& r) override {
        MediaPlayer::setObjectRects(r);
        container_->setGeometry(r);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((watched == container_ || watched == video_) && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            emit keyDown(k->key(), shiftBits(k->modifiers()));
            return true;
        }
        return MediaPlayer::eventFilter(watched, e);
    }

private:
    void buildBar(QVBoxLayout* layout) {
        bar_ = new QWidget(container_);
        bar_->setObjectName(QStringLiteral("WMPControls"));
        auto* h = new QHBoxLayout(bar_);
        h->setContentsMargins(2, 1, 2, 1);
        playButton_ = new QToolButton(bar_);
        playButton_->setAutoRaise(true);
        playButton_->setIcon(container_->style()->standardIcon(QStyle::SP_MediaPlay));
        playButton_->setToolTip(QCoreApplication::translate("platform", "Reproducir / Pausa"));
        connect(playButton_, &QToolButton::clicked, this, [this] {
            if (player_.playbackState() == QMediaPlayer::PlayingState) player_.pause();
            else player_.play();
        });
        position_ = new QSlider(Qt::Horizontal, bar_);
        position_->setToolTip(QCoreApplication::translate("platform", "Posición"));
        connect(position_, &QSlider::sliderMoved, this, [this](int v) { player_.setPosition(v); });
        volumeSlider_ = new QSlider(Qt::Horizontal, bar_);
        volumeSlider_->setRange(0, 100);
        volumeSlider_->setFixedWidth(70);
        volumeSlider_->setToolTip(QCoreApplication::translate("platform", "Volumen"));
        connect(volumeSlider_, &QSlider::valueChanged, this, [this](int v) {
            if (v != MediaPlayer::volume()) setVolume(v);
        });
        // The keys belong to the viewer's key map (arrows walk the list): the
        // bar is worked with the pointer only and never takes the focus.
        for (QWidget* w : {static_cast<QWidget*>(playButton_), static_cast<QWidget*>(position_),
                           static_cast<QWidget*>(volumeSlider_)})
            w->setFocusPolicy(Qt::NoFocus);
        h->addWidget(playButton_);
        h->addWidget(position_, 1);
        h->addWidget(volumeSlider_);
        layout->addWidget(bar_);

        auto add = [this](const QString& text, auto fn) {
            auto* a = new QAction(text, container_);
            connect(a, &QAction::triggered, this, fn);
            container_->addAction(a);
        };
        add(QCoreApplication::translate("platform", "Reproducir"), [this] { play(); });
        add(QCoreApplication::translate("platform", "Pausa"), [this] { pause(); });
        add(QCoreApplication::translate("platform", "Detener"), [this] { stop(); });
    }

    // Figures: the moment each medium's first frame reaches the video widget,
    // "frame <ms since the epoch> <width>x<height>" in the file that also
    // receives the pictures' first paints.
    void noteFirstFrame() const {
        static const QString log = qEnvironmentVariable("TELVARIN_PAINT_LOG");
        if (log.isEmpty()) return;
        QFile f(log);
        if (f.open(QIODevice::Append))
            f.write("frame " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
                    QByteArray::number(frame_.width()) + 'x' + QByteArray::number(frame_.height()) + '\n');
    }

    void applyContextMenu() {
        container_->setContextMenuPolicy(MediaPlayer::enableContextMenu() ? Qt::ActionsContextMenu
                                                                          : Qt::PreventContextMenu);
    }

    QSize sourceSize() const {
        if (openState_ != kOpenMediaOpen || !player_.hasVideo()) return {0, 0};
        if (frame_.isValid()) return frame_;
        // Before the first frame is drawn, the stream's declared size.
        const QSize declared = player_.metaData().value(QMediaMetaData::Resolution).toSize();
        return declared.isValid() ? declared : QSize(0, 0);
    }

    void startOpening(const QString& path) {
        announcedOpen_ = false;
        frame_ = QSize();
        setPlayState(kPlayUndefined, false);
        setOpenState(path.isEmpty() ? kOpenUndefined : kOpenMediaChanging);
    }

    void setOpenState(int s) {
        if (s == openState_) return;
        openState_ = s;
        emit openStateChange(s);
    }

    void setPlayState(int s, bool announce = true) {
        if (s == playState_) return;
        playState_ = s;
        if (announce) emit playStateChange(s);
    }

    void onMediaStatus(QMediaPlayer::MediaStatus s) {
        switch (s) {
        case QMediaPlayer::LoadingMedia:
            setOpenState(kOpenMediaLoading);
            break;
        case QMediaPlayer::LoadedMedia:
            // The toolkit reports "loaded" again after every stop; the viewer
            // starts playback on "open", so it is announced once per address.
            if (!announcedOpen_) {
                announcedOpen_ = true;
                setOpenState(kOpenMediaOpen);
            }
            break;
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::StalledMedia:
            if (player_.playbackState() == QMediaPlayer::PlayingState) setPlayState(kPlayBuffering);
            break;
        case QMediaPlayer::BufferedMedia:
            if (player_.playbackState() == QMediaPlayer::PlayingState) setPlayState(kPlayPlaying);
            break;
        case QMediaPlayer::EndOfMedia:
            if (!announcedOpen_) {
                // A medium so short that it ended before "loaded" was seen.
                announcedOpen_ = true;
                setOpenState(kOpenMediaOpen);
            }
            setPlayState(kPlayMediaEnded);
            playButton_->setIcon(container_->style()->standardIcon(QStyle::SP_MediaPlay));
            break;
        case QMediaPlayer::InvalidMedia:
            setOpenState(kOpenUndefined);
            break;
        case QMediaPlayer::NoMedia:
            break;
        }
        emit statusChange();
    }

    void onPlaybackState(QMediaPlayer::PlaybackState s) {
        playButton_->setIcon(container_->style()->standardIcon(
            s == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
        switch (s) {
        case QMediaPlayer::PlayingState:
            setPlayState(kPlayPlaying);
            break;
        case QMediaPlayer::PausedState:
            setPlayState(kPlayPaused);
            break;
        case QMediaPlayer::StoppedState:
            // At the end of the medium the toolkit stops; "ended" is the state
            // the viewer waits for, so it is kept.
            if (player_.mediaStatus() != QMediaPlayer::EndOfMedia) setPlayState(kPlayStopped);
            break;
        }
    }

    QPointer<QWidget> container_;
    QVideoWidget* video_ = nullptr;
    QWidget* bar_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QSlider* position_ = nullptr;
    QSlider* volumeSlider_ = nullptr;
    QMediaPlayer player_;
    QAudioOutput* audio_ = nullptr;
    int openState_ = kOpenUndefined;
    int playState_ = kPlayUndefined;
    bool announcedOpen_ = false;
    QSize frame_;
};

} // namespace

std::unique_ptr<MediaPlayer> createMediaPlayer(QWidget* parent) {
    return std::make_unique<QtMediaPlayer>(parent);
}

void LoadMediaLibraries() {
    // Qt Multimedia's GStreamer back end starts GStreamer when its first
    // player is made. Started here first, from the same library, the start
    // there finds it done. A system without GStreamer has nothing to start:
    // the player then fails as it would have anyway.
    using InitCheck = int (*)(int* argc, char*** argv, void** error);
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    if (const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check"))) init(nullptr, nullptr, nullptr);
}

} // namespace telvarin::platform
