// The controller's side of the picture area and of the password commands:
// the ports through which opening, geometry and passwords reach the window.

#include "app/viewer.h"

#include <QFile>

#include <utility>

#include "browser/listing.h"
#include "crypto/commands/crypto_text.h"
#include "editing/edit_commands.h"
#include "platform/media_player.h"
#include "viewer/video_opening.h"

namespace telvarin {

bool Viewer::FormMouseWheel(int delta, QPoint pointerInArea) {
    return opener_->WheelZoom(delta, pointerInArea);
}

void Viewer::FormResize() {
    // Full screen fits the picture once it has switched.
    if (!switchingFullScreen()) opener_->FormResize();
}

void Viewer::ImagenMouseDown(QPoint p) {
    if (endSlideshowByUser()) {
        swallowClick_ = true;
        return;
    }
    opener_->ImagenMouseDown(p);
}

void Viewer::ImagenMouseMove(QPoint p, bool shift) {
    // Without a drag the pointer tools answer the move (a picture only).
    if (state_.view.contentKind == ContentKind::Picture && (state_.view.dragOriginX < 0 || state_.view.dragOriginY < 0))
        pointerTools(shift);
    else opener_->ImagenMouseMove(p);
}

void Viewer::ImagenMouseUp(QPoint p, int button, bool modifiers) {
    if (std::exchange(swallowClick_, false)) return;
    opener_->ImagenMouseUp(p, button, modifiers);
}

void Viewer::PanelMouseUp(int button) {
    if (endSlideshowByUser()) return;
    if (button == Qt::LeftButton) switchFullScreen(viewer::FullScreenCause::PanelLeftClick);
    else opener_->PanelMouseUp(button);
}

void Viewer::CaptureGuard() {
    if (passwords_->CaptureGuardApplies()) window_.setClipboardText(crypto::CryptoText(crypto::kCaptureWarning));
}

void Viewer::refreshEncryptionIndicator() {
    passwords_->RefreshEncryptionHint();
}

// ---- PicturePorts ----------------------------------------------------------

void Viewer::setPicture(const QImage& image) {
    if (image.isNull()) {
        // Every opening starts by clearing the area: an edit shown unsaved
        // and the EXIF overlay of the picture before go with it.
        edits_->openingStarted();
        window_.hideFloatingLabels();
    } else if (edits_->holdsDisplay()) {
        // A sharper decode of the file arriving late must not cover an edit.
        return;
    }
    window_.setPicture(image);
}

void Viewer::setPictureTiles(QSize natural, const QList<viewer::PictureTile>& tiles) {
    // An edit shown unsaved is its own picture: no tiles of the file over it.
    if (edits_->holdsDisplay() && !tiles.isEmpty()) return;
    window_.setPictureTiles(natural, tiles);
}

void Viewer::setDecodeWaiting(bool waiting) {
    // The spinner of the picture area, which a video opening uses too: it
    // only hides what it showed.
    if (waiting) video().ShowWait(viewer::WaitMode::Decode);
    else if (video().waitMode() == viewer::WaitMode::Decode) video().ShowWait(viewer::WaitMode::Off);
}

double Viewer::devicePixelRatio() const {
    return window_.devicePixelRatio();
}

QRect Viewer::pictureBounds() const {
    return window_.pictureBounds();
}

void Viewer::setPictureBounds(const QRect& bounds) {
    window_.setPictureBounds(bounds);
}

void Viewer::setPictureEnabled(bool enabled) {
    window_.setPictureEnabled(enabled);
}

QSize Viewer::areaSize() const {
    return window_.pictureAreaSize();
}

int Viewer::statusBarHeight() const {
    return window_.statusBarHeight();
}

QSize Viewer::screenSize() const {
    return window_.screenSize();
}

QString Viewer::statusText() const {
    return window_.statusText();
}

void Viewer::setStatusText(const QString& text) {
    window_.setStatus(text);
    if (!start_.statusLog.isEmpty()) {
        QFile f(start_.statusLog);
        if (f.open(QIODevice::Append)) f.write(text.toUtf8() + '\n');
    }
}

void Viewer::hidePlayerPanel() {
    window_.setPlayerPanelVisible(false);
}

void Viewer::setLockIcon(bool encryptedName) {
    window_.setLockIcon(encryptedName);
}

bool Viewer::askDecryptPassword() {
    // A slideshow never stops for a prompt: without the password the entry
    // is passed over.
    if (slideshow_->running()) return !state_.crypto.folderPassword.empty();
    return passwords_->AskDecryptPassword();
}

void Viewer::refreshEncryptionHint() {
    passwords_->RefreshEncryptionHint();
}

// ---- PasswordPorts ---------------------------------------------------------

bool Viewer::windowVisible() const {
    return window_.isShown();
}

crypto::EncryptPromptAnswer Viewer::promptEncryptPassword() {
    return window_.promptEncryptPassword();
}

crypto::DecryptPromptAnswer Viewer::promptDecryptPassword() {
    return window_.promptDecryptPassword();
}

void Viewer::moveSelection(bool next) {
    if (next) navigator_->MoveDown(1);
    else navigator_->MoveUp(1);
}

void Viewer::setEncryptionHint(const QString& hint) {
    window_.setEncryptionHint(hint);
}

void Viewer::refreshCaption() {
    browser_->refreshCaption();
}

void Viewer::refreshLockIcon() {
    opener_->RefreshLockIcon();
}

void Viewer::showFileError(const QString& text) {
    window_.showError(text);
}

void Viewer::setListUpdatesEnabled(bool enabled) {
    window_.setListPainting(enabled);
}

void Viewer::beginProgress(const QString& title, int total) {
    window_.beginProgress(title, total);
}

bool Viewer::stepProgress(int done) {
    return window_.stepProgress(done);
}

void Viewer::endProgress() {
    window_.endProgress();
}

} // namespace telvarin
