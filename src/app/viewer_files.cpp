#include "app/viewer_files.h"

#include "app/settings.h"
#include "app/viewer.h"
#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "platform/native_path.h"

namespace telvarin {

void Viewer::CaptionEditing(bool open) {
    captionEditing_ = open;
    if (open || !relistAfterEditing_) return;
    relistAfterEditing_ = false;
    // Posted: a rename just confirmed in the editor is queued already and
    // runs first, on the rows it was typed on.
    postViewerMessage(this, WM_FOLDER_CHANGED);
}

FilesAdapter::FilesAdapter(WindowPort& window, browser::FolderBrowser& browser) : window_(window), browser_(browser) {}

void FilesAdapter::showError(const QString& text) {
    window_.showError(text);
}

void FilesAdapter::showWarning(const QString& text) {
    window_.showWarning(text);
}

void FilesAdapter::showInformation(const QString& text) {
    window_.showInformation(text);
}

bool FilesAdapter::confirm(const QString& text, files::DefaultAnswer defaultAnswer) {
    return window_.confirmWarning(text, defaultAnswer == files::DefaultAnswer::Yes);
}

std::optional<QString> FilesAdapter::askText(const QString& caption, const QString& prompt, const QString& preset) {
    return window_.askText(caption, prompt, preset);
}

void FilesAdapter::setStatus(const QString& text) {
    window_.setStatus(text);
}

QString FilesAdapter::statusText() const {
    return window_.statusText();
}

void FilesAdapter::showProgress(int percent) {
    window_.showProgress(percent);
}

void FilesAdapter::showCopyMode(bool copyMode, const QString& folderDefault) {
    window_.setMenuChecked(MenuCheck::CopyMode, copyMode);
    window_.setMenuChecked(MenuCheck::MoveMode, !copyMode);
    window_.setCopyFileHint(CopyButtonHint(copyMode, platform::displayText(folderDefault)));
}

void FilesAdapter::beginCaptionEdit() {
    window_.editSelectedCaption();
}

QString FilesAdapter::homeFolder() const {
    return WithTrailingBackslash(platform::decodePath(qgetenv("HOME")));
}

QString FilesAdapter::desktopFolder() const {
    return window_.desktopFolder();
}

int FilesAdapter::entryCount() const {
    return browser_.model()->count();
}

QString FilesAdapter::entryCaption(int row) const {
    return browser_.model()->caption(row);
}

bool FilesAdapter::entryIsFolder(int row) const {
    return browser_.model()->entry(row).kind == browser::EntryKind::Folder;
}

int FilesAdapter::selectedRow() const {
    return browser_.selectedRow();
}

void FilesAdapter::selectRow(int row) {
    browser_.selectAndScroll(row);
}

void FilesAdapter::removeEntry(int row) {
    browser_.model()->takeEntry(row);
}

void FilesAdapter::setEntryCaption(int row, const QString& caption) {
    browser_.model()->setCaption(row, caption);
    // The window's caption names the selected file.
    if (row == browser_.selectedRow()) browser_.refreshCaption();
}

void FilesAdapter::relistKeepingSelection() {
    browser_.RelistKeepingSelection();
}

void FilesAdapter::setFolderWalk(bool running) {
    if (running) browser_.beginWalk();
    window_.setListPainting(!running);
    if (!running) browser_.endWalk();
}

void FilesAdapter::repaintList() {
    window_.repaintList();
}

} // namespace telvarin
