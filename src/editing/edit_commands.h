#pragma once
// The picture menu's commands: rotate, flip and shrink the picture on screen
// and save it over its file, shrink a whole folder, and preview a brightness
// change on screen.
//
// What the picture area holds decides what a command may save:
//   - the file's own decode (as opened): a JPEG is saved as JPEG (lossless
//     where its blocks allow, else re-encoded at quality 90, the old metadata
//     carried over, behind a backup); a Windows bitmap as a 24-bit bitmap;
//     any other format is not written and nothing is said;
//   - an edit that could not be saved (the file is read-only): the encoded
//     JPEG or the bitmap it made, at its own size, until the next opening;
//     a further edit starts from it;
//   - a brightness preview: plain pixels, saved by a later edit only when the
//     file is a Windows bitmap; over a JPEG file nothing is written.
// Encrypted files are never written ("No se pueden modificar las imágenes que
// están encriptadas."), nor read-only ones ("No se pudo salvar la
// modificación. El archivo tiene la marca de Solo Lectura."); a backup that
// cannot be made (a stale one in the way) refuses the save ("No se pudo
// salvar la modificación debido a que no se pudo crear archivo de backup.").
// Messages replace the status line; a write the system refuses is reported
// in an error box with the system's reason.
//
// Edits work on the picture at full resolution: a JPEG shown from a smaller
// DCT-scaled decode is decoded again at full size from the bytes on screen.
// With "Orientar según EXIF" on, a turn or mirror of a JPEG whose tag is not
// 1 is made of the picture as shown: the tag's turn and the user's in one,
// the saved file's tag then 1 and its EXIF pixel size the new one. Off, the
// stored pixels are turned and the tag is carried over unchanged.
// The brightness preview works on the pixels on screen.
//
// Thread: the user-interface thread.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "editing/brightness.h"
#include "editing/transform.h"
#include "formats/picture_metadata.h"

namespace telvarin {
struct BrowserState;
struct FilesState;
struct ViewState;
}
namespace telvarin::browser {
class FolderBrowser;
}
namespace telvarin::viewer {
class PictureOpener;
}

namespace telvarin::editing {

// Spanish; shown in the user's language (context "editing").
inline constexpr char kEncryptedMessage[] =
    QT_TRANSLATE_NOOP("editing", "No se pueden modificar las imágenes que están encriptadas.");
inline constexpr char kReadOnlyMessage[] =
    QT_TRANSLATE_NOOP("editing", "No se pudo salvar la modificación. El archivo tiene la marca de Solo Lectura.");
inline constexpr char kBackupMessage[] = QT_TRANSLATE_NOOP("editing",
    "No se pudo salvar la modificación debido a que no se pudo crear archivo de backup.");

// What the commands ask of the window.
class EditPorts {
public:
    virtual ~EditPorts() = default;
    virtual void setStatus(const QString& text) = 0;  // replaces the status line
    virtual void showError(const QString& text) = 0;  // modal, OK button
    // Imagen's pixels, drawn stretched to its bounds; its bounds.
    virtual void showPicture(const QImage& image) = 0;
    virtual QRect pictureBounds() const = 0;
    virtual void setPictureBounds(const QRect& bounds) = 0;
    // The modal brightness dialog: calls `preview` at every change of its
    // controls; true when closed with "&Aceptar".
    virtual bool adjustBrightness(const std::function<void(const BrightnessSettings&)>& preview) = 0;
    // The list stops or resumes painting; the progress of the folder shrink.
    virtual void setListPainting(bool on) = 0;
    virtual void beginProgress(const QString& title, int total) = 0;
    virtual bool stepProgress(int done) = 0;  // false: cancelled
    virtual void endProgress() = 0;
};

class EditCommands {
public:
    // All must outlive the commands.
    EditCommands(BrowserState& browser, ViewState& view, FilesState& files, browser::FolderBrowser& list,
                 viewer::PictureOpener& opener, EditPorts& ports);
    ~EditCommands();

    // A menu item or key: TransformAndSave, then the saved file shown again, fitted.
    void Transform(TransformKind kind);
    // Alt+S and the menu: the shrink, only when the picture exceeds the size.
    void ShrinkToMySize();
    // Every picture of the list that exceeds the size, opened and shrunk in
    // turn, with a progress window cancellable between files.
    void ShrinkFolderToMySize();
    // The brightness dialog over the picture on screen. "&Cancelar" puts the
    // picture shown before the dialog back; "&Aceptar" keeps the preview.
    void AdjustBrightness();

    // Transforms the picture on screen and writes it over its file; true when
    // the file was rewritten.
    bool TransformAndSave(TransformKind kind);

    // The shrink applies: a picture is shown and its width or height exceeds
    // the configured size.
    bool ShrinkApplies() const;

    // The area was cleared for an opening: what comes next is the file's own.
    void openingStarted();
    // An edit replaced the opened picture on screen (a later decode of the
    // file must not cover it).
    bool holdsDisplay() const { return held_ != nullptr; }
    // The JPEG bytes of the picture on screen (for its EXIF): the file's, or
    // an unsaved edit's; null for plain pixels or nothing.
    std::shared_ptr<const std::vector<std::uint8_t>> shownJpeg() const;

private:
    struct Held;
    QSize shownSize() const;
    // How the JPEG pixels of the picture on screen are turned to show them.
    formats::Orientation shownOrientation(std::span<const std::uint8_t> jpeg) const;
    QImage shownPixels() const;
    void hold(std::unique_ptr<Held> held, bool ownSize);

    BrowserState& browser_;
    ViewState& view_;
    FilesState& files_;
    browser::FolderBrowser& list_;
    viewer::PictureOpener& opener_;
    EditPorts& ports_;
    std::unique_ptr<Held> held_;  // null: the area shows the opened file
};

} // namespace telvarin::editing
