#include "files/file_commands.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <vector>

#include "files/default_folder.h"
#include "files/file_transfer.h"
#include "files/files_ports.h"
#include "files/progress_meter.h"
#include "files/renumber.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "state/files_state.h"

namespace telvarin::files {
namespace {

// A text of the constants above in the user's language.
QString text(const char* spanish) {
    return QCoreApplication::translate("files", spanish);
}

} // namespace

// A folder-wide command's frame: selectionLocked set, repainting suspended
// and re-listings held back while it lives, all restored however it ends. It
// keeps the folder and the names listed when it began: the command goes by
// those, never by rows that a re-listing could have moved.
class FileCommands::Walk {
public:
    explicit Walk(FileCommands& c) : c_(c), folder_(c.browser_.currentFolder) {
        for (int row = 0; row < c_.ports_.entryCount(); ++row) {
            names_ << c_.ports_.entryCaption(row);
            folders_.push_back(c_.ports_.entryIsFolder(row));
        }
        c_.browser_.selectionLocked = true;
        c_.ports_.setFolderWalk(true);
    }
    ~Walk() {
        c_.ports_.setFolderWalk(false);
        c_.browser_.selectionLocked = false;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    const QString& folder() const { return folder_; }
    const QStringList& names() const { return names_; }
    bool isFolder(qsizetype i) const { return folders_[static_cast<std::size_t>(i)]; }

private:
    FileCommands& c_;
    QString folder_;
    QStringList names_;
    std::vector<bool> folders_;
};

FileCommands::FileCommands(FilesState& files, BrowserState& browser, FilesPorts& ports, TrashOwner trash)
    : files_(files), browser_(browser), ports_(ports), trash_(std::move(trash)) {}

QString FileCommands::pathOf(int row) const {
    return browser_.currentFolder + ports_.entryCaption(row);
}

QString FileCommands::defaultFolder() const {
    // A hand-edited setting may lack the final "/"; the name must not be
    // glued to the folder's.
    const QString& f = files_.folderDefault;
    return f.isEmpty() || f.endsWith(u'/') ? f : f + u'/';
}

int FileCommands::moveToDefault(const QString& folder, const QString& name, MarkedSource marked,
                                const Progress& progress) {
    const QString target = defaultFolder();
    // Anything but an absolute folder would send the file somewhere relative
    // to wherever the program was started.
    if (!target.startsWith(u'/')) return ENOENT;
    return MoveNoReplace(folder + name, target + name, marked, progress);
}

// ---- copy or move to the default folder -----------------------------------

void FileCommands::sbCopyFileClick() {
    const int row = ports_.selectedRow();
    if (row < 0) {
        ports_.showWarning(text(kNothingSelected));
        return;
    }
    const QString name = ports_.entryCaption(row);
    ProgressMeter meter(ports_);
    if (!files_.copyMode) {
        // The list stays as it is: the folder watcher reports the file gone.
        if (moveToDefault(browser_.currentFolder, name, MarkedSource::Refuse, meter.callback()) != 0)
            ports_.showError(text(kMoveFailed));
        return;
    }
    const QString home = ports_.homeFolder();
    const CopyOutcome copied =
        CopyToDefaultFolder(browser_.currentFolder, name, defaultFolder(), home, meter.callback());
    if (copied.place == CopyPlace::HomeFolder) ports_.showInformation(text(kCopiedToHome) + platform::displayText(home));
    else if (copied.place == CopyPlace::Nowhere) ports_.showError(text(kCopyFailed));
}

void FileCommands::mnuSetearcomoCarpetaDefaultClick() {
    // Before anything is listed there is no folder to take.
    if (browser_.currentFolder.isEmpty()) return;
    files_.folderDefault = browser_.currentFolder;
    ports_.showCopyMode(files_.copyMode, files_.folderDefault);
}

void FileCommands::mnuCopyModeClick(bool copyItem) {
    files_.copyMode = copyItem;
    ports_.showCopyMode(files_.copyMode, files_.folderDefault);
}

void FileCommands::mnuDefaultNuevaCarpetaClick() {
    const QString base = ports_.desktopFolder() + u'/' + QString::fromUtf8(kDesktopFolderName);
    const QString made = MakeNumberedFolder(base);
    if (made.isEmpty()) {
        ports_.showError(text(kNewFolderFailed) + platform::displayText(base) + u'X');
        return;
    }
    files_.folderDefault = made;
    mnuCopyModeClick(true);
}

QStringList FileCommands::DragPaths() const {
    const int row = ports_.selectedRow();
    if (row < 0) return {};
    return {pathOf(row)};
}

// ---- read-only marks ------------------------------------------------------

void FileCommands::mnuTrogleMarkClick() {
    const int row = ports_.selectedRow();
    if (row < 0) return;
    const QString path = pathOf(row);
    if (!platform::isExistingFile(path)) return;
    platform::setReadOnlyMark(path, !platform::isMarkedReadOnly(path));
    ports_.repaintList();
}

void FileCommands::SetReadOnlyForAll(bool marked) {
    const Walk walk(*this);
    for (const QString& name : walk.names()) {
        const QString path = walk.folder() + name;
        if (platform::isMarkedReadOnly(path) != marked) platform::setReadOnlyMark(path, marked);
    }
}

void FileCommands::mnuMoveAllReadOnlyClick() {
    {
        const Walk walk(*this);
        ProgressMeter meter(ports_);
        for (const QString& name : walk.names()) {
            // Moving the marked entries together is this command's purpose:
            // the rule that a marked file keeps its place yields here, and
            // each one stays marked where it lands.
            if (platform::isMarkedReadOnly(walk.folder() + name))
                moveToDefault(walk.folder(), name, MarkedSource::Allow, meter.callback());
        }
    }
    ports_.relistKeepingSelection();
}

// ---- rename, renumber, delete ---------------------------------------------

int PreselectedLength(const QString& caption, bool folder) {
    const qsizetype dot = folder ? -1 : caption.lastIndexOf(u'.');
    return static_cast<int>(dot > 0 ? dot : caption.size());
}

bool FileCommands::lvArchivosEditing() {
    const int row = ports_.selectedRow();
    if (row < 0) return false;
    if (platform::isMarkedReadOnly(pathOf(row))) {
        ports_.setStatus(text(kRenameRefusedMarked));
        return false;
    }
    return true;
}

void FileCommands::lvArchivosEdited(int row, const QString& oldCaption, const QString& edited) {
    // The list may have been re-listed while the editor was open.
    if (row < 0 || row >= ports_.entryCount() || ports_.entryCaption(row) != oldCaption) return;
    // Unchanged text renames nothing (a name that is not UTF-8 is shown in
    // other characters than its bytes, and must keep them).
    if (edited == platform::displayText(oldCaption)) return;
    const QString name = platform::decodePath(platform::encodePath(edited));
    // A caption names an entry of this folder: a "/" would move it elsewhere.
    const bool valid = !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0));
    if (!valid || RenameEntry(pathOf(row), browser_.currentFolder + name) != 0) {
        ports_.showError(text(kRenameFailed));
        return;
    }
    ports_.setEntryCaption(row, name);
}

void FileCommands::RenameSelected() {
    if (lvArchivosEditing()) ports_.beginCaptionEdit();
}

void FileCommands::mnuRenombrarBulkClick() {
    const std::optional<QString> answer =
        ports_.askText(text(kRenumberCaption), text(kRenumberPrompt), QStringLiteral("1"));
    if (!answer) return;
    const qint64 first = ParseFirstNumber(*answer);
    if (first < 0) return;
    RenumberOutcome outcome;
    {
        const Walk walk(*this);
        QStringList files;
        for (qsizetype i = 0; i < walk.names().size(); ++i)
            if (!walk.isFolder(i)) files << walk.names()[i];
        outcome = RenumberFiles(walk.folder(), files, first);
    }
    if (outcome.error != 0) {
        ports_.showError(platform::displayText(outcome.name) + QStringLiteral(": ") + SystemMessage(outcome.error));
        return;
    }
    ports_.relistKeepingSelection();
}

bool FileCommands::ConfirmAndDelete(const QString& path, bool permanently) {
    const QString name = platform::displayText(path.mid(path.lastIndexOf(u'/') + 1));
    const QString question = text(kConfirmDelete) + QStringLiteral("\n\n") + name;
    if (permanently || !files_.useTrash) {
        // For good: cannot be undone, so No is the default.
        if (ports_.confirm(question, DefaultAnswer::No)) DeleteFile(path);
        return !platform::entryExists(path);
    }
    if (!ports_.confirm(question, DefaultAnswer::Yes)) return false;
    const TrashResult r = MoveToTrash(path, trash_);
    switch (r.failure) {
    case TrashFailure::None:
    case TrashFailure::Marked:    // refused as a delete is: the entry stays, nothing said
    case TrashFailure::NotAFile:  // a folder, or already gone
        break;
    case TrashFailure::NoTrash:
        if (ports_.confirm(text(kNoTrashQuestion) + QStringLiteral("\n\n") + name, DefaultAnswer::No))
            DeleteFile(path);
        break;
    case TrashFailure::Failed:
        ports_.showError(text(kTrashFailed) + name + QStringLiteral(": ") + SystemMessage(r.error));
        break;
    }
    return !platform::entryExists(path);
}

bool FileCommands::DeleteSelected(bool permanently) {
    const int row = ports_.selectedRow();
    if (row < 0 || !ConfirmAndDelete(pathOf(row), permanently)) return false;
    ports_.removeEntry(row);
    const int count = ports_.entryCount();
    if (count > 0) ports_.selectRow(std::min(row, count - 1));
    return true;
}

} // namespace telvarin::files
