#pragma once
// The shell's folder browser: a folder dialog that shows files too and takes
// either a folder or a file.
//
// Qt's folder mode shows files but lets only a folder be chosen (its accept
// button greys out on a file); this dialog keeps the button usable and takes
// what is selected or typed, a folder or an existing file. A double click on
// a file chooses it too. Qt's own dialog is used on every desktop (not the
// desktop's), since only it can be taught this.

#include <QFileDialog>

#include <optional>

namespace telvarin::platform {

class FileOrFolderDialog final : public QFileDialog {
    Q_OBJECT
public:
    FileOrFolderDialog(QWidget* parent, const QString& title, const QString& startFolder);

    // The chosen path (as Qt spells it), empty until accepted.
    const QString& chosen() const { return chosen_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString chosen_;
};

// Runs the dialog; the chosen folder or file, nothing when cancelled.
std::optional<QString> ChooseFileOrFolder(QWidget* parent, const QString& title, const QString& startFolder);

} // namespace telvarin::platform
