#include "platform/desktop/folder_chooser.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>

namespace telvarin::platform {
namespace {

QPushButton* acceptButton(QFileDialog& dialog) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

} // namespace

FileOrFolderDialog::FileOrFolderDialog(QWidget* parent, const QString& title, const QString& startFolder)
    : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    if (!startFolder.isEmpty()) setDirectory(startFolder);
    if (QPushButton* b = acceptButton(*this)) b->installEventFilter(this);
}

bool FileOrFolderDialog::eventFilter(QObject* watched, QEvent* e) {
    // Qt greys the button out whenever a file is selected; a file is a
    // choice here, and accept() decides what the selection names.
    if (e->type() == QEvent::EnabledChange) {
        auto* b = qobject_cast<QPushButton*>(watched);
        if (b && b == acceptButton(*this) && !b->isEnabled()) b->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, e);
}

void FileOrFolderDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo info(files.first());
        if (info.isFile()) {
            chosen_ = files.first();
            QDialog::accept();
            return;
        }
    }
    // A folder, or nothing that exists: Qt's own handling (it warns).
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen_ = selectedFiles().first();
}

std::optional<QString> ChooseFileOrFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    FileOrFolderDialog dialog(parent, title, startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return std::nullopt;
    return dialog.chosen();
}

} // namespace telvarin::platform
