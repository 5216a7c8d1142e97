#pragma once
// What the file commands ask of the window and of the file list. The
// controller implements it; tests script it. Every call is a plain order or
// question: the rules live in the commands.
//
// Thread: user-interface thread.

#include <QString>

#include <optional>

namespace telvarin::files {

// The button a question's Enter answers.
enum class DefaultAnswer { Yes, No };

class FilesPorts {
public:
    virtual ~FilesPorts() = default;

    // Modal boxes with an OK button and an icon.
    virtual void showError(const QString& text) = 0;
    virtual void showWarning(const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    // A warning box with the buttons Yes and No; true for Yes.
    virtual bool confirm(const QString& text, DefaultAnswer defaultAnswer) = 0;
    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& preset) = 0;
    // The status line: replaced, and read.
    virtual void setStatus(const QString& text) = 0;
    virtual QString statusText() const = 0;
    // A long copy's progress in percent on the status line, drawn at once.
    virtual void showProgress(int percent) = 0;
    // The copy button's hint and the two mode items' check marks, for this
    // mode and default folder.
    virtual void showCopyMode(bool copyMode, const QString& folderDefault) = 0;
    // The caption editor opens on the selected entry.
    virtual void beginCaptionEdit() = 0;
    // The user's home folder, ending in "/"; the desktop's folder, without.
    virtual QString homeFolder() const = 0;
    virtual QString desktopFolder() const = 0;

    // The file list as it stands: rows, selection, changes.
    virtual int entryCount() const = 0;
    virtual QString entryCaption(int row) const = 0;
    virtual bool entryIsFolder(int row) const = 0;
    virtual int selectedRow() const = 0;  // -1: none
    virtual void selectRow(int row) = 0;  // selects and scrolls it into view
    virtual void removeEntry(int row) = 0;
    virtual void setEntryCaption(int row, const QString& caption) = 0;
    virtual void relistKeepingSelection() = 0;
    // A folder-wide command starts (true) or ends (false): while it runs the
    // list is not repainted and re-listings wait for its end; ending repaints.
    virtual void setFolderWalk(bool running) = 0;
    // The rows drawn again (their read-only colour).
    virtual void repaintList() = 0;
};

} // namespace telvarin::files
