// The controller's commands: the key map's rows, the buttons and the menu
// items all arrive at Viewer::execute; and the ports through which the
// browser's navigation and search reach the window.

#include "app/viewer.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "app/viewer_messages.h"
#include "browser/folder_banner.h"
#include "browser/key_map.h"
#include "browser/listing.h"
#include "crypto/commands/change_password.h"
#include "editing/edit_commands.h"
#include "files/file_commands.h"
#include "platform/file_attributes.h"
#include "platform/folder_watcher.h"
#include "platform/ini_file.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "viewer/video_opening.h"

namespace telvarin {

using browser::Command;

// Page Up and Page Down in full screen move this many entries.
constexpr int kFullScreenPageStep = 20;

bool Viewer::keyDown(int key, Qt::KeyboardModifiers modifiers, bool editingCaption) {
    if (endSlideshowByUser()) return true;
    const browser::KeyDispatch d =
        browser::lvArchivosKeyDown(key, modifiers,
                                   {editingCaption, browser_->selectedRow() >= 0, state_.browser.thumbnailView});
    if (d.command != Command::None) execute(d.command);
    return d.consumed;
}

bool Viewer::WMPKeyDown(int key, int shift) {
    return keyDown(key, browser::PlayerShiftToModifiers(shift));
}

void Viewer::watchCommands(std::function<void(Command)> watcher) {
    commandWatcher_ = std::move(watcher);
}

void Viewer::execute(Command command) {
    if (commandWatcher_) {
        commandWatcher_(command);
        return;
    }
    const int count = browser_->model()->count();
    switch (command) {
    case Command::Escape: escape(); break;
    case Command::ShowSearch: search_->F3(); break;
    case Command::EnterSelected: navigator_->EnterSelected(); break;
    case Command::MoveUp1: navigator_->MoveUp(1); break;
    case Command::MoveDown1: navigator_->MoveDown(1); break;
    case Command::MoveUp5: navigator_->MoveUp(5); break;
    case Command::MoveDown5: navigator_->MoveDown(5); break;
    case Command::MoveUpRow: navigator_->MoveUp(window_.listColumns()); break;
    case Command::MoveDownRow: navigator_->MoveDown(window_.listColumns()); break;
    case Command::ToggleThumbnails: SetThumbnailView(!state_.browser.thumbnailView); break;
    case Command::GoUp: navigator_->GoUp(); break;
    case Command::GoUpAndLeaveFullScreen:
        navigator_->GoUp();
        switchFullScreen(viewer::FullScreenCause::Backspace);
        break;
    case Command::ToggleFullScreen: switchFullScreen(viewer::FullScreenCause::ShiftEnter); break;
    case Command::FullScreenOn: switchFullScreen(viewer::FullScreenCause::Button); break;
    case Command::ChooseFolder: navigator_->ChooseFolder(); break;
    case Command::Relist: browser_->RelistKeepingSelection(); break;
    case Command::AddBookmark: AddBookmark(); break;
    case Command::BookmarkForward: GoToBookmark(true); break;
    case Command::BookmarkBackward: GoToBookmark(false); break;
    case Command::PageUp: pageKey(true); break;
    case Command::PageDown: pageKey(false); break;
    case Command::SelectLast:
        if (count > 0) browser_->selectAndScroll(count - 1);
        break;
    case Command::SelectFirst:
        if (count > 0) browser_->selectAndScroll(0);
        break;
    case Command::ToggleEncryptedFilter: search_->ToggleEncryptedFilter(); break;
    case Command::EncryptedFilterClicked: search_->EncryptedFilterClicked(); break;
    case Command::HideSearch: search_->ShowSearch(false); break;
    case Command::ToggleContinueNextFolder:
        state_.browser.continueNextFolder = !state_.browser.continueNextFolder;
        window_.setMenuChecked(MenuCheck::FindeCarpeta, state_.browser.continueNextFolder);
        break;
    case Command::ToggleAutoHide:
        state_.shell.autoHide = !state_.shell.autoHide;
        window_.setMenuChecked(MenuCheck::AutoHide, state_.shell.autoHide);
        break;
    case Command::ToggleSmartOrder: browser_->mnuSmartOrderClick(); break;
    case Command::ToggleDateOrder:
        browser_->mnuDateOrderClick();
        window_.setMenuChecked(MenuCheck::DateOrder, state_.browser.dateOrder);
        break;
    case Command::Slideshow: StartSlideshow(); break;
    case Command::ToggleVexingCursor:
        window_.setMenuChecked(MenuCheck::MoveVexingCursor, !window_.menuChecked(MenuCheck::MoveVexingCursor));
        break;
    case Command::ZoomInAtCentre: opener_->ZoomInAtCentre(); break;
    case Command::ZoomToActualSize: opener_->ZoomToActualSize(); break;
    case Command::PanDown: opener_->PanKey(Qt::Key_Up); break;
    case Command::PanUp: opener_->PanKey(Qt::Key_Down); break;
    case Command::PanRight: opener_->PanKey(Qt::Key_Left); break;
    case Command::PanLeft: opener_->PanKey(Qt::Key_Right); break;
    case Command::SwitchFit:
        opener_->SwitchFit();
        if (state_.view.contentKind == ContentKind::Video) video().LayoutPlayer();
        break;
    case Command::ToggleAutoAjustar:
        state_.view.autoAjustar = !state_.view.autoAjustar;
        window_.setMenuChecked(MenuCheck::AutoAjustar, state_.view.autoAjustar);
        if (state_.view.contentKind == ContentKind::Picture) opener_->OpenPicture();
        break;
    case Command::ForgetPassword: passwords_->mnuForgetPasswordClick(); break;
    case Command::EnterPassword: passwords_->mnuIngresarPasswordClick(); break;
    case Command::EncryptSelected: passwords_->mnuEncryptFileClick(); break;
    case Command::DecryptSelected: passwords_->mnuDecryptFileClick(); break;
    case Command::EncryptFolder: passwords_->CryptFolder(true); break;
    case Command::DecryptFolder: passwords_->CryptFolder(false); break;
    case Command::CopySelected: files_->sbCopyFileClick(); break;
    case Command::SetDefaultFolder: files_->mnuSetearcomoCarpetaDefaultClick(); break;
    case Command::NewDefaultFolderOnDesktop: files_->mnuDefaultNuevaCarpetaClick(); break;
    case Command::CopyModeOn: files_->mnuCopyModeClick(true); break;
    case Command::MoveModeOn: files_->mnuCopyModeClick(false); break;
    case Command::ToggleReadOnlyMark: files_->mnuTrogleMarkClick(); break;
    case Command::ReadOnlyAll: files_->SetReadOnlyForAll(true); break;
    case Command::ReadOnlyNone: files_->SetReadOnlyForAll(false); break;
    case Command::MoveAllReadOnly: files_->mnuMoveAllReadOnlyClick(); break;
    case Command::RenameSelected: files_->RenameSelected(); break;
    case Command::RenumberAll: files_->mnuRenombrarBulkClick(); break;
    case Command::DeleteSelected:
    case Command::DeletePermanently:
        // The file shown is gone: a visit has nothing to return to.
        if (files_->DeleteSelected(command == Command::DeletePermanently)) {
            state_.shell.visiting = false;
            state_.shell.returnPath.clear();
        }
        break;
    case Command::InstallFull: InstallProgram(false); break;
    case Command::InstallEncryptedOnly: InstallProgram(true); break;
    case Command::SettingsDialog: OpenSettingsDialog(0); break;
    case Command::HelpPage: OpenSettingsDialog(1); break;
    case Command::AboutPage: OpenSettingsDialog(2); break;
    case Command::Rotate90Left: edits_->Transform(editing::TransformKind::RotateLeft); break;
    case Command::Rotate90Right: edits_->Transform(editing::TransformKind::RotateRight); break;
    case Command::Rotate180: edits_->Transform(editing::TransformKind::Rotate180); break;
    case Command::FlipHorizontal: edits_->Transform(editing::TransformKind::FlipHorizontal); break;
    case Command::FlipVertical: edits_->Transform(editing::TransformKind::FlipVertical); break;
    case Command::ShrinkToMySize: edits_->ShrinkToMySize(); break;
    case Command::ShrinkFolderToMySize: edits_->ShrinkFolderToMySize(); break;
    case Command::AdjustBrightness: edits_->AdjustBrightness(); break;
    case Command::ToggleExifInPicture: ToggleExifInPicture(); break;
    case Command::ShowExifWindow: ShowExifInformation(); break;
    case Command::ChangePassword: changePassword_->mnuCambiarPasswordClick(); break;
    // No default: a command added to the list without its place here does
    // not build.
    case Command::None:
        break;
    }
}

void Viewer::escape() {
    if (state_.browser.searchActive) {
        search_->ShowSearch(false);
    } else if (state_.view.contentKind != ContentKind::Video) {
        if (state_.view.fullScreen) leaveFullScreen();
        else HideToTray();
    } else if (player_->fullScreen()) {
        player_->setFullScreen(false);
        window_.focusPlayer();
    } else {
        HideToTray();
    }
}

void Viewer::pageKey(bool up) {
    const int count = browser_->model()->count();
    const int row = browser_->selectedRow();
    if (state_.view.fullScreen) {
        if (count == 0) return;
        const int from = std::max(row, 0);
        const int to = up ? std::max(0, from - kFullScreenPageStep) : std::min(count - 1, from + kFullScreenPageStep);
        browser_->selectAndScroll(to);
        return;
    }
    // The list moves by its own page step; if that left the selection where
    // it was, the message sends the key once more.
    if (row >= 0) postViewerMessage(this, up ? WM_PAGEUP_AGAIN : WM_PAGEDOWN_AGAIN, row);
}

bool Viewer::edtSearchKeyDown(int key) {
    return search_->edtSearchKeyDown(key);
}

void Viewer::searchTextEdited() {
    search_->ApplySearchFilter();
}

// ---- bookmarks ------------------------------------------------------------

void Viewer::AddBookmark() {
    const int row = browser_->selectedRow();
    if (row < 0) return;
    state_.browser.bookMarksList =
        browser::WithBookmarkAdded(state_.browser.bookMarksList, state_.browser.currentFolder + browser_->selectedCaption());
    SaveSettingsNow();
}

void Viewer::GoToBookmark(bool forward) {
    const QStringList lines = browser::BookmarkLines(state_.browser.bookMarksList);
    const int index = bookmarks_.jump(static_cast<int>(lines.size()), forward);
    if (index < 0) {
        window_.showWarning(QCoreApplication::translate("browser", browser::kNoBookmarksMessage));
        return;
    }
    const QString path = lines[index];
    if (!platform::isExistingFile(path) || platform::isFolder(path)) {
        window_.showError(browser::MissingBookmarkMessage(platform::displayText(path)));
        return;
    }
    state_.browser.joinedView = false;
    browser_->OpenPath(path);
    EndVisit(state_.shell);
}

bool Viewer::SaveSettingsNow() {
    if (!settings_ || settingsUnreadable_) return false;
    SaveSettings(*settings_, state_, snapshot(), start_.programVersion);
    QString error;
    if (settings_->save(&error)) return true;
    std::fprintf(stderr, "telvarin: cannot save %s: %s\n", qPrintable(platform::displayText(settings_->path())),
                 qPrintable(error));
    return false;
}

// ---- the folder watcher ---------------------------------------------------

void Viewer::RestartWatcher(const QString& folder) {
    // The same folder listed again keeps its watcher: it has been watching all
    // along, so a change made while the folder was read is not missed.
    if (watcher_ && !folder.isEmpty() && watcher_->folder() == folder) return;
    watcher_.reset();  // stops the old thread before a new one starts
    if (folder.isEmpty() || shutDown_) return;
    watcher_ = std::make_unique<platform::FolderWatcher>(folder, [this] { postViewerMessage(this, WM_FOLDER_CHANGED); });
}

// ---- ListingHooks (search) ------------------------------------------------

QString Viewer::searchText() const {
    return window_.searchText();
}

void Viewer::applySearchFilter() {
    search_->ApplySearchFilter();
}

void Viewer::hideSearch() {
    search_->ShowSearch(false);
}

// ---- NavigationPorts ------------------------------------------------------

void Viewer::postCheckFullScreen() {
    postViewerMessage(this, WM_CHECK_FULLSCREEN);
}

void Viewer::showFolderBanner(const QString& folder) {
    // Only in full screen, and never for a folder a climb only passes through.
    if (!state_.view.fullScreen || state_.browser.climbingFolders) return;
    banner_->setLabel(window_.bannerLabel());
    banner_->show(platform::displayText(folder));
}

void Viewer::endVisit() {
    EndVisit(state_.shell);
}

void Viewer::openWithDesktop(const QString& path, const QString& workingFolder) {
    window_.openWithDesktop(path, workingFolder);
}

std::optional<QString> Viewer::chooseFolder(const QString& title) {
    return window_.chooseFolder(title);
}

void Viewer::setStatus(const QString& text) {
    window_.setStatus(text);
}

// ---- SearchPorts ----------------------------------------------------------

void Viewer::setSearchText(const QString& text) {
    window_.setSearchText(text);
}

void Viewer::setSearchBoxVisible(bool visible) {
    window_.setSearchBoxVisible(visible);
}

void Viewer::setSearchBoxNoMatch(bool noMatch) {
    window_.setSearchBoxNoMatch(noMatch);
}

void Viewer::selectAllSearchText() {
    window_.selectAllSearchText();
}

void Viewer::focusSearchBox() {
    if (window_.isShown()) window_.focusSearchBox();
}

void Viewer::focusList() {
    focusListIfShown();
}

void Viewer::scrollToSelected() {
    const int row = browser_->selectedRow();
    if (row >= 0) window_.scrollToRow(row);
}

void Viewer::postKeyToList(int key) {
    window_.postKeyToList(key);
}

bool Viewer::encryptedButtonDown() const {
    return window_.encryptedButtonDown();
}

void Viewer::setEncryptedButtonDown(bool down) {
    window_.setEncryptedButtonDown(down);
}

} // namespace telvarin
