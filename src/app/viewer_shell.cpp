// The controller's side of the desktop registration and the settings dialog.

#include "app/viewer.h"

#include <QTimer>

#include "app/file_version.h"
#include "browser/listing.h"
#include "platform/removable_media.h"

namespace telvarin {
namespace {

constexpr int kOfferRetryMs = 250;  // how often a waiting offer looks again

} // namespace

InstallRequest Viewer::installRequest(bool encryptedOnly) const {
    InstallRequest r;
    r.encryptedOnly = encryptedOnly;
    r.runningProgram = start_.programPath;
    r.folders = DefaultDesktopFolders();
    r.isRemovable = [](const QString& path) { return platform::IsRemovableMedia(path); };
    r.icon = [this](const QString& name) { return window_.iconFile(name); };
    return r;
}

void Viewer::CheckInstallation() {
    // The offer waits for the start to finish: a video opened at start waits
    // inside it for its selection to settle and for the media libraries
    // (the event loop runs there), and the offer shown from inside that wait
    // stood there undrawn, with the window not shown yet behind it. It also
    // waits for a dialog already open (the password prompt of an encrypted
    // file opened at start): shown over it, it would stand in front of the
    // prompt that holds the keyboard, and answer nothing.
    if (!startDone_ || window_.modalDialogShown()) {
        QTimer::singleShot(kOfferRetryMs, this, [this] { CheckInstallation(); });
        return;
    }
    telvarin::CheckInstallation(
        state_.shell, installRequest(false), start_.programVersion,
        [](const QString& path) { return FileVersionString(path, QLatin1String(kFileVersionField)); }, *this);
    // A cleared "ask again" is kept at once.
    SaveSettingsNow();
}

void Viewer::InstallProgram(bool encryptedOnly) {
    telvarin::InstallProgram(installRequest(encryptedOnly), *this);
}

void Viewer::OpenSettingsDialog(int page) {
    const auto accepted = window_.showSettingsDialog(page, ConfigValuesFrom(state_), state_.browser.nameDeviation,
                                                     state_.browser.alphabeticalByDeviation);
    if (!accepted) return;
    const int language = state_.shell.languageSetting;
    const bool thumbnailView = state_.browser.thumbnailView;
    const viewer::PictureLook before = opener_->look();
    ApplyConfigValues(*accepted, state_);
    window_.setMenuChecked(MenuCheck::SmartOrder, state_.browser.smartOrder);
    // Unlike the order, the view changes at once.
    if (state_.browser.thumbnailView != thumbnailView) SetThumbnailView(state_.browser.thumbnailView);
    SaveSettingsNow();
    if (state_.shell.languageSetting != language)
        window_.showInformation(tr("El idioma elegido se usará la próxima vez que se abra el programa."));
    // A picture on screen shows at once as the new look asks.
    if (opener_->look() != before && state_.view.contentKind == ContentKind::Picture) opener_->OpenPicture();
}

void Viewer::showInformation(const QString& text) {
    window_.showInformation(text);
}

bool Viewer::askOnceDialog(const QString& message, bool& dontAskAgain) {
    return window_.askOnceDialog(message, dontAskAgain);
}

} // namespace telvarin
