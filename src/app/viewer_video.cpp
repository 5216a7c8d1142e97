// The controller's side of video playback, the temporary files, the
// file-request service and the change of password: the wiring of the player's
// events and of the timers TimWaitCursor, TimGarbageCollector and timMMF.

#include "app/viewer_video.h"

#include <cstdio>

#include <QImage>
#include <QTimer>

#include "app/viewer.h"
#include "app/viewer_messages.h"
#include "crypto/commands/request_service.h"
#include "platform/media_player.h"
#include "platform/runtime_paths.h"
#include "platform/temp_files.h"

namespace telvarin {

void Viewer::initVideo() {
    videoPorts_ = std::make_unique<VideoAdapter>(*this, window_);
    video_ = std::make_unique<viewer::VideoOpener>(state_.browser, state_.view, state_.crypto, *browser_, *videoPorts_,
                                                   window_.videoWindow(), TimWaitCursor);
    requests_ = std::make_unique<crypto::RequestService>(state_.crypto, timMMF);
    // Another user may hold the block's name (the names of shared blocks are
    // the whole machine's): said once, the socket channel still serves.
    connect(requests_.get(), &crypto::RequestService::blockRefused, this, [](const QString& why) {
        std::fprintf(stderr, "telvarin: the file-request block %s cannot be used: %s\n", crypto::kRequestBlockName,
                     qPrintable(why));
    });
    changePassword_ = std::make_unique<crypto::ChangePasswordCommand>(state_.crypto, state_.browser, *videoPorts_);
    connect(TimWaitCursor, &QTimer::timeout, this, [this] { video_->TimWaitCursorTimer(); });
    // A slideshow passes over a video the player cannot play, once the
    // player's own event is over.
    connect(video_.get(), &viewer::VideoOpener::failed, slideshow_.get(), &browser::Slideshow::mediaFailed,
            Qt::QueuedConnection);
    connect(TimGarbageCollector, &QTimer::timeout, this, [this] { SweepTempFiles(false); });
    connect(timMMF, &QTimer::timeout, this, [this] { requests_->PollRequests(); });
}

void Viewer::connectPlayer(platform::MediaPlayer* old) {
    if (old) disconnect(old, nullptr, this, nullptr);
    video_->setPlayer(player_);
    connect(player_, &platform::MediaPlayer::openStateChange, this, [this](int s) { video_->WMPOpenStateChange(s); });
    connect(player_, &platform::MediaPlayer::playStateChange, this, [this](int s) {
        // A slideshow waits for a video's end, then goes on: from the event
        // loop, not from inside the player's own signal.
        if (s == platform::kPlayMediaEnded)
            QMetaObject::invokeMethod(slideshow_.get(), &browser::Slideshow::mediaEnded, Qt::QueuedConnection);
        else
            slideshow_->playerPlaying(s == platform::kPlayPlaying || s == platform::kPlayBuffering);
        video_->WMPPlayStateChange(s);
    });
    connect(player_, &platform::MediaPlayer::statusChange, this, [this] { video_->WMPStatusChange(); });
}

void Viewer::startVideoServices() {
    // The socket answers whether a password is held even while none is: it
    // listens for the program's life, in the private folder.
    if (const auto folder = platform::privateFolder()) {
        QString error;
        if (!requests_->listen(*folder + QLatin1Char('/') + QLatin1String(crypto::kRequestSocketName), &error))
            std::fprintf(stderr, "telvarin: file-request socket: %s\n", qPrintable(error));
    }
}

void Viewer::shutdownVideo() {
    // 7. The service's block goes with its name; the socket too.
    requests_->StopRequestService();
    requests_->closeSocket();
    // 9. Every temporary file that can go goes (the player let go of its
    // medium before).
    SweepTempFiles(true);
}

void Viewer::SweepTempFiles(bool force) {
    if (!state_.crypto.tempFilesPending && !force) return;
    state_.crypto.tempFilesPending = platform::SweepTempFiles(state_.crypto.tempPrefix, video_->filesInUse());
}

void Viewer::openVideo() {
    video_->OpenVideo();
}

void Viewer::restartRequestService() {
    requests_->StartRequestService();
}

void Viewer::stopRequestService() {
    requests_->StopRequestService();
}

void Viewer::passwordForgotten() {
    opener_->ForgetPassword();
}

viewer::VideoOpener& Viewer::video() {
    return *video_;
}

crypto::RequestService& Viewer::requestService() {
    return *requests_;
}

// ---- the adapter -------------------------------------------------------------

VideoAdapter::VideoAdapter(Viewer& viewer, WindowPort& window) : viewer_(viewer), window_(window) {}

void VideoAdapter::clearPicture() {
    viewer_.setPicture(QImage());
}

void VideoAdapter::refreshExifOverlay() {
    viewer_.refreshExifOverlay();
}

void VideoAdapter::scrollToSelected() {
    viewer_.scrollToSelected();
}

void VideoAdapter::setStatus(const QString& text, bool append) {
    viewer_.opener_->SetStatus(text, append);
}

QString VideoAdapter::statusText() const {
    return window_.statusText();
}

bool VideoAdapter::windowVisible() const {
    return window_.isShown();
}

bool VideoAdapter::askDecryptPassword() {
    return viewer_.askDecryptPassword();
}

void VideoAdapter::forgetPassword() {
    viewer_.passwords_->mnuForgetPasswordClick();
}

void VideoAdapter::refreshEncryptionHint() {
    viewer_.passwords_->RefreshEncryptionHint();
}

void VideoAdapter::postReplay() {
    postViewerMessage(&viewer_, WM_REPLAY);
}

int VideoAdapter::openings() const {
    return viewer_.opener_->openings();
}

std::optional<crypto::ChangePasswordEntry> VideoAdapter::askChangePassword(const QString& folder,
                                                                           const QString& password) {
    return window_.promptChangePassword(folder, password);
}

void VideoAdapter::beginProgress(const QString& title, int total) {
    window_.beginProgress(title, total);
}

bool VideoAdapter::stepProgress(int done) {
    return window_.stepProgress(done);
}

void VideoAdapter::endProgress() {
    window_.endProgress();
}

void VideoAdapter::showInformation(const QString& text) {
    window_.showInformation(text);
}

void VideoAdapter::showFileError(const QString& text) {
    window_.showError(text);
}

} // namespace telvarin
