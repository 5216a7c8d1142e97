#include "editing/edit_commands.h"

#include <cstring>
#include <exception>

#include <QCoreApplication>

#include "browser/folder_walk.h"
#include "browser/listing.h"
#include "crypto/container.h"
#include "editing/jpeg_edit.h"
#include "editing/save_picture.h"
#include "files/trash.h"
#include "formats/bmp.h"
#include "formats/registry.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "state/files_state.h"
#include "state/view_state.h"
#include "viewer/opening.h"

namespace telvarin::editing {

struct EditCommands::Held {
    QImage image;   // the pixels on screen
    QSize natural;  // the picture's own size (as shown)
    std::shared_ptr<const std::vector<std::uint8_t>> jpeg;  // an unsaved JPEG edit; null: plain pixels
    // How the edit's JPEG pixels are shown (the file's tag, kept by a shrink).
    formats::Orientation orientation = formats::Orientation::TopLeft;
    // Its pixels were turned upright while the file's tag says otherwise: a
    // save from it must make the tag say 1.
    bool upright = false;
};

namespace {

// The pixels as a QImage that owns them: no copy.
QImage toQImage(RgbImage&& pixels) {
    if (pixels.empty()) return {};
    auto* owned = new RgbImage(std::move(pixels));
    return QImage(owned->row(0), static_cast<int>(owned->width()), static_cast<int>(owned->height()),
                  static_cast<qsizetype>(owned->stride()), QImage::Format_RGB888,
                  [](void* p) { delete static_cast<RgbImage*>(p); }, owned);
}

RgbView viewOf(const QImage& rgb888) {
    return {rgb888.constBits(), static_cast<std::size_t>(rgb888.bytesPerLine()),
            static_cast<std::uint32_t>(rgb888.width()), static_cast<std::uint32_t>(rgb888.height())};
}

bool isBitmapFileName(const QString& name) {
    const formats::TExtensionEntry* e =
        formats::FileFormatList().FindExtension(formats::ExtensionOf(platform::encodePath(name).toStdString()));
    return e && e->readerClass == &formats::kBitmapClass;
}

} // namespace

EditCommands::EditCommands(BrowserState& browser, ViewState& view, FilesState& files, browser::FolderBrowser& list,
                           viewer::PictureOpener& opener, EditPorts& ports)
    : browser_(browser), view_(view), files_(files), list_(list), opener_(opener), ports_(ports) {}

EditCommands::~EditCommands() = default;

void EditCommands::openingStarted() {
    held_.reset();
}

QSize EditCommands::shownSize() const {
    if (held_) return held_->natural;
    const viewer::LoadedPicture* shown = opener_.shown();
    return shown && shown->ok() ? shown->natural : QSize();
}

QImage EditCommands::shownPixels() const {
    if (held_) return held_->image;
    const viewer::LoadedPicture* shown = opener_.shown();
    return shown && shown->ok() ? shown->image : QImage();
}

std::shared_ptr<const std::vector<std::uint8_t>> EditCommands::shownJpeg() const {
    if (held_) return held_->jpeg;
    const viewer::LoadedPicture* shown = opener_.shown();
    return shown && shown->ok() ? shown->jpeg : nullptr;
}

void EditCommands::hold(std::unique_ptr<Held> held, bool ownSize) {
    held_ = std::move(held);
    ports_.showPicture(held_->image);
    // An edit that could not be saved is shown at its own size, where the
    // picture stands now.
    if (ownSize) ports_.setPictureBounds(QRect(ports_.pictureBounds().topLeft(), held_->natural));
}

formats::Orientation EditCommands::shownOrientation(std::span<const std::uint8_t> jpeg) const {
    if (held_) return held_->orientation;
    return view_.orientByExif ? JpegOrientation(jpeg) : formats::Orientation::TopLeft;
}

bool EditCommands::ShrinkApplies() const {
    if (view_.contentKind != ContentKind::Picture) return false;
    const QSize size = shownSize();
    return size.width() > files_.shrinkToMySize || size.height() > files_.shrinkToMySize;
}

bool EditCommands::TransformAndSave(TransformKind kind) {
    const int row = list_.selectedRow();
    if (row < 0 || list_.model()->entry(row).kind != browser::EntryKind::File) return false;
    const QString caption = list_.model()->caption(row);
    if (crypto::IsEncryptedName(platform::encodePath(caption).toStdString())) {
        ports_.setStatus(QCoreApplication::translate("editing", kEncryptedMessage));
        return false;
    }
    if (view_.contentKind != ContentKind::Picture || shownSize().isEmpty()) return false;
    const QString path = browser_.currentFolder + caption;
    const std::string file = platform::encodePath(path).toStdString();
    const auto shrinkTo = static_cast<std::uint32_t>(std::max(files_.shrinkToMySize, 1));

    // The replaced picture goes to the trash, restorable from the desktop,
    // when the user deletes that way; otherwise its backup is removed.
    KeepOld keepOld;
    if (files_.useTrash)
        keepOld = [path](const std::string& backup) {
            const QString backupPath = platform::decodePath(QByteArray::fromStdString(backup));
            return files::MoveToTrash(backupPath, files::TrashOwner::current(), path).failure ==
                   files::TrashFailure::None;
        };

    SaveResult result;
    try {
        if (const auto jpeg = shownJpeg()) {
            // What is on screen is turned: the stored pixels as their tag
            // shows them, when "Orientar según EXIF" is on.
            const formats::Orientation shown = shownOrientation(*jpeg);
            EditedJpeg edited = TransformJpeg(*jpeg, kind, shrinkTo, Lossless::WhereBlocksAllow, shown);
            const bool upright = edited.upright || (held_ && held_->upright);
            result = SaveJpegOver(file, edited.bytes, keepOld, upright ? std::optional(edited.size) : std::nullopt);
            if (result.outcome == SaveOutcome::ReadOnly) {
                // The change is shown, not saved: the encoded picture, at its size.
                auto held = std::make_unique<Held>();
                held->orientation = edited.upright ? formats::Orientation::TopLeft : shown;
                held->upright = upright;
                held->image = toQImage(DecodeFullSize(edited.bytes, held->orientation));
                held->natural = held->image.size();
                held->jpeg = std::make_shared<const std::vector<std::uint8_t>>(std::move(edited.bytes));
                hold(std::move(held), true);
            }
        } else {
            // Plain pixels are saved only as a Windows bitmap: another format,
            // or a JPEG file under a brightness preview, is left as it is.
            if (!isBitmapFileName(caption)) return false;
            const QImage source = shownPixels().convertToFormat(QImage::Format_RGB888);
            RgbImage target = editing::Transform(viewOf(source), kind, shrinkTo);
            result = SaveBmpOver(file, target.view(), keepOld);
            if (result.outcome == SaveOutcome::ReadOnly) {
                auto held = std::make_unique<Held>();
                held->natural = QSize(static_cast<int>(target.width()), static_cast<int>(target.height()));
                held->image = toQImage(std::move(target));
                hold(std::move(held), true);
            }
        }
    } catch (const std::exception& e) {
        ports_.showError(platform::displayText(path) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    switch (result.outcome) {
    case SaveOutcome::Saved: return true;
    case SaveOutcome::ReadOnly: ports_.setStatus(QCoreApplication::translate("editing", kReadOnlyMessage)); break;
    case SaveOutcome::BackupFailed: ports_.setStatus(QCoreApplication::translate("editing", kBackupMessage)); break;
    case SaveOutcome::WriteFailed:
        ports_.showError(platform::displayText(path) + QStringLiteral(": ") +
                         QString::fromLocal8Bit(std::strerror(result.error)));
        break;
    }
    return false;
}

void EditCommands::Transform(TransformKind kind) {
    // The saved file is read again and fitted: zoom and pan are gone.
    if (TransformAndSave(kind)) opener_.OpenPicture();
}

void EditCommands::ShrinkToMySize() {
    if (ShrinkApplies()) Transform(TransformKind::Shrink);
}

void EditCommands::ShrinkFolderToMySize() {
    // The names as they stood at the start (a prompt or the progress box may
    // let a re-listing in otherwise); selecting each one opens it.
    browser::FolderWalk walk(list_, browser_, browser::FolderWalk::Opening::Allowed);
    const auto& entries = walk.entries();
    ports_.setListPainting(false);
    const QString title = QCoreApplication::translate("editing", "Achicar a %1 toda la carpeta");
    ports_.beginProgress(title.arg(files_.shrinkToMySize), static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!ports_.stepProgress(static_cast<int>(i))) break;
        const int row = walk.rowOf(i);
        if (row < 0) continue;
        // Selecting opens it (a password may be asked for an encrypted one);
        // its picture is decoded on the worker, waited for here.
        list_.selectAndScroll(row);
        opener_.completeOpening();
        if (ShrinkApplies()) TransformAndSave(TransformKind::Shrink);
    }
    // Back to the entry selected before, opened again: the last one walked may
    // be that entry, shrunk since it was opened. With none selected before,
    // none is now, and the area shows nothing.
    if (!walk.restoreSelection()) {
        if (walk.hadSelection() && view_.contentKind == ContentKind::Picture) opener_.OpenPicture();
    }
    if (!walk.hadSelection()) opener_.OpenPicture();
    ports_.setListPainting(true);
    ports_.endProgress();
}

void EditCommands::AdjustBrightness() {
    if (view_.contentKind != ContentKind::Picture) return;
    const QImage before = shownPixels();
    if (before.isNull()) return;
    // Every preview is computed from this copy, never from an earlier preview.
    const QImage source = before.convertToFormat(QImage::Format_RGB888);
    const QSize natural = shownSize();
    std::unique_ptr<Held> previous = held_ ? std::make_unique<Held>(*held_) : nullptr;
    const bool accepted = ports_.adjustBrightness([&](const BrightnessSettings& settings) {
        QImage out(source.size(), QImage::Format_RGB888);
        ApplyBrightness(viewOf(source), out.bits(), static_cast<std::size_t>(out.bytesPerLine()), settings);
        auto held = std::make_unique<Held>();
        held->image = std::move(out);
        held->natural = natural;
        hold(std::move(held), false);
    });
    if (accepted) return;
    held_ = std::move(previous);
    ports_.showPicture(before);
}

} // namespace telvarin::editing
