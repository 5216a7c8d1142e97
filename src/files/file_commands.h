#pragma once
// FileCommands: the viewer's file commands on the listed folder. Copy or move
// the selected file to the default folder and choose that folder; the drag
// out of the list; read-only marks on one file or the whole list, and moving
// the marked entries; renaming by the caption, renumbering, deleting.
//
// A path is always the listed folder (BrowserState::currentFolder) followed by
// an entry's caption. Folder-wide commands walk the names listed when they
// start, in list order, with selectionLocked set, the list's repainting
// suspended and re-listings held back until they end, all restored in every
// case.
//
//   FileCommands files(state.files, state.browser, ports);
//   files.sbCopyFileClick();            // the copy button
//
// Thread: user-interface thread.

#include <QString>
#include <QStringList>

#include "files/file_transfer.h"
#include "files/trash.h"

namespace telvarin {
struct BrowserState;
struct FilesState;
}

namespace telvarin::files {

class FilesPorts;

// The texts the user sees, in Spanish; shown in the user's language
// (QCoreApplication::translate with the context "files").
inline constexpr char kNothingSelected[] = QT_TRANSLATE_NOOP("files", "No hay ningun Archivo seleccionado");
inline constexpr char kCopiedToHome[] =
    QT_TRANSLATE_NOOP("files", "No se pudo copiar a la carpeta Default. Se ha copiado a ");
inline constexpr char kCopyFailed[] = QT_TRANSLATE_NOOP("files", "No se pudo copiar el archivo");
inline constexpr char kMoveFailed[] = QT_TRANSLATE_NOOP("files", "No se pudo Mover a la carpeta Default.");
inline constexpr char kNewFolderFailed[] = QT_TRANSLATE_NOOP("files", "No se pudo crear la Nueva Carpeta: ");
inline constexpr char kDesktopFolderName[] = "Telvarin";
inline constexpr char kRenameRefusedMarked[] =
    QT_TRANSLATE_NOOP("files", "No se puede renombrar. El archivo tiene la marca de Solo Lectura.");
inline constexpr char kRenameFailed[] = QT_TRANSLATE_NOOP("files", "No se ha podido Renombrar el archivo.");
inline constexpr char kRenumberCaption[] = QT_TRANSLATE_NOOP("files", "Renombrar/Renumerar todos los Archivos");
inline constexpr char kRenumberPrompt[] =
    QT_TRANSLATE_NOOP("files", "Ingrese el primer número de la serie que quiere crear");
inline constexpr char kConfirmDelete[] = QT_TRANSLATE_NOOP("files", "¿Está seguro de querer borrar este archivo?");
inline constexpr char kNoTrashQuestion[] = QT_TRANSLATE_NOOP("files",
    "Este archivo está en un disco que no tiene Papelera. ¿Quiere borrarlo definitivamente?");
inline constexpr char kTrashFailed[] = QT_TRANSLATE_NOOP("files", "No se pudo enviar a la Papelera: ");

// How much of a caption the editor preselects when F2 opens it: a file's
// name without its extension (from the last dot, as file managers do, so that
// typing a new name keeps ".jpg" or ".jpg_"); a folder's whole name, and the
// whole of a name without a dot after its first character. The rest of the
// caption stays editable.
int PreselectedLength(const QString& caption, bool folder);

class FileCommands {
public:
    // All three must outlive the commands. `trash`: whose trash deleted
    // files go to (the running user's by default).
    FileCommands(FilesState& files, BrowserState& browser, FilesPorts& ports,
                 TrashOwner trash = TrashOwner::current());

    // sbCopyFile: copies or moves the selected entry to folderDefault.
    void sbCopyFileClick();
    // The listed folder becomes the default folder.
    void mnuSetearcomoCarpetaDefaultClick();
    // mnuCopyMode (copyItem true) or mnuMoveMode was clicked.
    void mnuCopyModeClick(bool copyItem);
    // A new folder on the desktop becomes the default folder, in copy mode.
    void mnuDefaultNuevaCarpetaClick();
    // What a drag out of the list offers: the selected entry's path; nothing
    // when no entry is selected.
    QStringList DragPaths() const;

    // F12: the selected file's mark inverted (folders are left alone).
    void mnuTrogleMarkClick();
    // Every listed entry, folders too, marked (true) or unmarked.
    void SetReadOnlyForAll(bool marked);
    // Every marked entry moved to folderDefault; failures are skipped quietly.
    void mnuMoveAllReadOnlyClick();

    // Asked before the caption editor opens: false (and the reason on the
    // status line) when nothing is selected or the entry is marked.
    bool lvArchivosEditing();
    // The caption of `row`, which was `oldCaption`, was edited to `text`:
    // renames the entry, or shows why not and keeps the old caption.
    void lvArchivosEdited(int row, const QString& oldCaption, const QString& text);
    // F2: the caption editor, when lvArchivosEditing allows it.
    void RenameSelected();
    // Renumbers every listed file from a number the user gives.
    void mnuRenombrarBulkClick();
    // Asks (kConfirmDelete and the name), then sends `path` to the trash
    // (useTrash on and not `permanently`; "Sí" is the default answer, since
    // the trash gives it back) or deletes it for good ("No" the default). A
    // marked file is refused quietly; a file whose volume has no usable trash
    // is deleted for good only after a second question (kNoTrashQuestion); a
    // trashing the system refuses is reported. True when nothing has that
    // path any more.
    bool ConfirmAndDelete(const QString& path, bool permanently = false);
    // Delete (permanently: Shift+Delete): ConfirmAndDelete on the selected
    // entry; when it is gone its row goes and the entry now at its place (or
    // the new last) is selected. True when the entry was removed.
    bool DeleteSelected(bool permanently = false);

private:
    QString pathOf(int row) const;
    QString defaultFolder() const;
    // Moves folder + name to the default folder; 0 or an errno value.
    int moveToDefault(const QString& folder, const QString& name, MarkedSource marked, const Progress& progress);
    class Walk;

    FilesState& files_;
    BrowserState& browser_;
    FilesPorts& ports_;
    TrashOwner trash_;
};

} // namespace telvarin::files
