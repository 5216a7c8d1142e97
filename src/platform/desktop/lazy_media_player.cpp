#include "platform/desktop/lazy_media_player.h"

#include <QVBoxLayout>
#include <QWidget>

#include "platform/desktop/qt_media_player.h"

namespace telvarin::platform {

LazyMediaPlayer::LazyMediaPlayer(QWidget* parent) : container_(new QWidget(parent)) {
    container_->setObjectName(QStringLiteral("WMP"));
    auto* layout = new QVBoxLayout(container_);
    layout->setContentsMargins(0, 0, 0, 0);
}

LazyMediaPlayer::~LazyMediaPlayer() {
    // The libraries' start cannot be interrupted; it ends on its own.
    if (loader_.joinable()) loader_.join();
}

MediaPlayer& LazyMediaPlayer::real() {
    if (real_) return *real_;
    // Asked for before the libraries were loaded off this thread: they load
    // here (waiting for the loader when it runs).
    if (loader_.joinable()) loader_.join();
    real_ = createMediaPlayer(container_);
    container_->layout()->addWidget(real_->widget());
    container_->setFocusProxy(real_->widget());
    // What was set before it existed.
    real_->setVolume(held_.volume());
    real_->setUiMode(held_.uiMode());
    real_->setEnableContextMenu(held_.enableContextMenu());
    real_->setStretchToFit(held_.stretchToFit());
    real_->setPlaylistName(held_.playlistName());
    connect(real_.get(), &MediaPlayer::openStateChange, this, &MediaPlayer::openStateChange);
    connect(real_.get(), &MediaPlayer::playStateChange, this, &MediaPlayer::playStateChange);
    connect(real_.get(), &MediaPlayer::statusChange, this, &MediaPlayer::statusChange);
    connect(real_.get(), &MediaPlayer::keyDown, this, &MediaPlayer::keyDown);
    return *real_;
}

void LazyMediaPlayer::prepare() {
    if (real_ || loader_.joinable()) return;
    loader_ = std::thread([this] {
        LoadMediaLibraries();
        // Back on this object's thread: the player itself is made there.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (loader_.joinable()) loader_.join();
                real();
                emit prepared();
            },
            Qt::QueuedConnection);
    });
}

QString LazyMediaPlayer::url() const {
    return real_ ? real_->url() : QString();
}

void LazyMediaPlayer::setUrl(const QString& path) {
    if (!real_ && path.isEmpty()) return;  // unloading nothing needs no player
    real().setUrl(path);
}

void LazyMediaPlayer::setSourceDevice(const QString& path, std::unique_ptr<QIODevice> device) {
    real().setSourceDevice(path, std::move(device));
}

bool LazyMediaPlayer::playsFromDevice() const {
    return real_ && real_->playsFromDevice();
}

int LazyMediaPlayer::openState() const {
    return real_ ? real_->openState() : kOpenUndefined;
}

int LazyMediaPlayer::playState() const {
    return real_ ? real_->playState() : kPlayUndefined;
}

void LazyMediaPlayer::play() {
    if (real_) real_->play();
}

void LazyMediaPlayer::pause() {
    if (real_) real_->pause();
}

void LazyMediaPlayer::stop() {
    if (real_) real_->stop();
}

int LazyMediaPlayer::volume() const {
    return real_ ? real_->volume() : held_.volume();
}

void LazyMediaPlayer::setVolume(int v) {
    held_.setVolume(v);
    if (real_) real_->setVolume(v);
}

QString LazyMediaPlayer::uiMode() const {
    return real_ ? real_->uiMode() : held_.uiMode();
}

void LazyMediaPlayer::setUiMode(const QString& mode) {
    held_.setUiMode(mode);
    if (real_) real_->setUiMode(mode);
}

bool LazyMediaPlayer::enableContextMenu() const {
    return real_ ? real_->enableContextMenu() : held_.enableContextMenu();
}

void LazyMediaPlayer::setEnableContextMenu(bool on) {
    held_.setEnableContextMenu(on);
    if (real_) real_->setEnableContextMenu(on);
}

bool LazyMediaPlayer::fullScreen() const {
    return real_ ? real_->fullScreen() : false;
}

void LazyMediaPlayer::setFullScreen(bool on) {
    if (real_ || on) real().setFullScreen(on);
}

bool LazyMediaPlayer::stretchToFit() const {
    return real_ ? real_->stretchToFit() : held_.stretchToFit();
}

void LazyMediaPlayer::setStretchToFit(bool on) {
    held_.setStretchToFit(on);
    if (real_) real_->setStretchToFit(on);
}

QString LazyMediaPlayer::playlistName() const {
    return real_ ? real_->playlistName() : held_.playlistName();
}

void LazyMediaPlayer::setPlaylistName(const QString& name) {
    held_.setPlaylistName(name);
    if (real_) real_->setPlaylistName(name);
}

int LazyMediaPlayer::imageSourceWidth() const {
    return real_ ? real_->imageSourceWidth() : 0;
}

int LazyMediaPlayer::imageSourceHeight() const {
    return real_ ? real_->imageSourceHeight() : 0;
}

QString LazyMediaPlayer::durationString() const {
    return real_ ? real_->durationString() : QString();
}

QString LazyMediaPlayer::errorText() const {
    return real_ ? real_->errorText() : QString();
}

QWidget* LazyMediaPlayer::widget() {
    return container_;
}

void LazyMediaPlayer::setObjectRects(const QRect& position) {
    MediaPlayer::setObjectRects(position);
    container_->setGeometry(position);
}

} // namespace telvarin::platform
