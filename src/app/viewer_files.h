#pragma once
// How the file commands reach the window and the file list: the controller's
// implementation of files::FilesPorts, forwarding to the WindowPort and the
// folder browser.
//
// Thread: user-interface thread.

#include "app/window_port.h"
#include "files/files_ports.h"

namespace telvarin::browser {
class FolderBrowser;
}

namespace telvarin {

class FilesAdapter final : public files::FilesPorts {
public:
    // Both must outlive the adapter.
    FilesAdapter(WindowPort& window, browser::FolderBrowser& browser);

    void showError(const QString& text) override;
    void showWarning(const QString& text) override;
    void showInformation(const QString& text) override;
    bool confirm(const QString& text, files::DefaultAnswer defaultAnswer) override;
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& preset) override;
    void setStatus(const QString& text) override;
    QString statusText() const override;
    void showProgress(int percent) override;
    void showCopyMode(bool copyMode, const QString& folderDefault) override;
    void beginCaptionEdit() override;
    QString homeFolder() const override;
    QString desktopFolder() const override;

    int entryCount() const override;
    QString entryCaption(int row) const override;
    bool entryIsFolder(int row) const override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void removeEntry(int row) override;
    void setEntryCaption(int row, const QString& caption) override;
    void relistKeepingSelection() override;
    void setFolderWalk(bool running) override;
    void repaintList() override;

private:
    WindowPort& window_;
    browser::FolderBrowser& browser_;
};

} // namespace telvarin
