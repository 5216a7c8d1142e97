// The controller's side of the slideshow: starting it, the walk's steps and
// what the show makes of each entry, and the video's end that moves it on.

#include "app/viewer.h"

#include "browser/listing.h"
#include "browser/navigation.h"
#include "crypto/container.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "viewer/opening.h"

namespace telvarin {

void Viewer::StartSlideshow() {
    if (browser_->model()->count() == 0) return;
    if (browser_->selectedRow() < 0) browser_->selectAndScroll(0);
    slideshow_->start(browser::BoundedSlideSeconds(state_.browser.slideSeconds) * 1000);
}

bool Viewer::endSlideshowByUser() {
    if (!slideshow_->running()) return false;
    slideshow_->stop();
    return true;
}

bool Viewer::stepForward() {
    const QString folder = state_.browser.currentFolder;
    const int row = browser_->selectedRow();
    const QString caption = browser_->selectedCaption();
    navigator_->MoveDown(1);
    return state_.browser.currentFolder != folder || browser_->selectedRow() != row ||
           browser_->selectedCaption() != caption;
}

browser::SlideKind Viewer::selectedSlide() const {
    const int row = browser_->selectedRow();
    if (row < 0) return browser::SlideKind::Skip;
    const browser::FileListEntry& e = browser_->model()->entry(row);
    if (e.kind != browser::EntryKind::File) return browser::SlideKind::Skip;
    if (crypto::IsEncryptedName(platform::encodePath(e.caption).toStdString()) && state_.crypto.folderPassword.empty())
        return browser::SlideKind::Skip;
    // A video whose opening failed already (its decryption, say) has
    // nothing to play; the status line said why.
    if (viewer::IsVideoName(e.caption))
        return state_.view.contentKind == ContentKind::Video ? browser::SlideKind::Video : browser::SlideKind::Skip;
    // A picture still being decoded on the worker shows when it arrives; a
    // file that did not open as a picture has nothing to show.
    if (state_.view.contentKind == ContentKind::Picture && opener_->openingPending()) return browser::SlideKind::Picture;
    if (state_.view.contentKind != ContentKind::Picture || !opener_->shown()) return browser::SlideKind::Skip;
    return browser::SlideKind::Picture;
}

bool Viewer::fullScreen() const {
    return state_.view.fullScreen;
}

void Viewer::setFullScreen(bool on) {
    if (on != state_.view.fullScreen) SetFullScreen(on);
}

bool Viewer::videoPlaying() const {
    const int s = player_ ? player_->playState() : platform::kPlayUndefined;
    return s == platform::kPlayPlaying || s == platform::kPlayBuffering;
}

} // namespace telvarin
