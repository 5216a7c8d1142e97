#pragma once
// FileCommands: the viewer's file commands on the listed folder. Copy or move
// the selected file to the default folder and choose that folder; the drag
// out of the list; read-only marks on one file or the whole list, and moving
// the marked entries; renaming by the caption, renumbering, deleting.
//
// A path is always the listed folder (BrowserState::currentFolder) followed by
// an entry's caption. Folder-wide commands walk the list as it stands, in
// list order, with selectionLocked set and the list's repainting suspended,
// both restored in every case.
//
//   FileCommands files(state.files, state.browser, ports);
//   files.sbCopyFileClick();            // the copy button
//
// Thread: user-interface thread.

#include <QString>
#include <QStringList>

#include "files/file_transfer.h"

namespace telvarin {
struct BrowserState;
struct FilesState;
}

namespace telvarin::files {

class FilesPorts;

// The texts the user sees, as the program shows them.
inline constexpr char kNothingSelected[] = "No hay ningun Archivo seleccionado";
inline constexpr char kCopiedToHome[] = "No se pudo copiar a la carpeta Default. Se ha copiado a ";
inline constexpr char kCopyFailed[] = "No se pudo copiar el archivo";
inline constexpr char kMoveFailed[] = "No se pudo Mover a la carpeta Default.";
inline constexpr char kNewFolderFailed[] = "No se pudo crear la Nueva Carpeta: ";
inline constexpr char kDesktopFolderName[] = "Telvarin";
inline constexpr char kRenameRefusedMarked[] = "No se puede renombrar. El archivo tiene la marca de Solo Lectura.";
inline constexpr char kRenameFailed[] = "No se ha podido Renombrar el archivo.";
inline constexpr char kRenumberCaption[] = "Renombrar/Renumerar todos los Archivos";
inline constexpr char kRenumberPrompt[] = "Ingrese el primer número de la serie que quiere crear";
inline constexpr char kConfirmDelete[] = "¿Está seguro de querer borrar este archivo?";

class FileCommands {
public:
    // All three must outlive the commands.
    FileCommands(FilesState& files, BrowserState& browser, FilesPorts& ports);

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
    // Asks, then deletes `path` permanently; true when nothing has that path
    // any more.
    bool ConfirmAndDelete(const QString& path);
    // The Delete key: ConfirmAndDelete on the selected entry; when it is gone
    // its row goes and the entry now at its place (or the new last) is
    // selected. True when the entry was removed.
    bool DeleteSelected();

private:
    QString pathOf(int row) const;
    QString defaultFolder() const;
    // Moves the entry of `row` to the default folder; 0 or an errno value.
    int moveToDefault(int row, MarkedSource marked, const Progress& progress);
    class Painting;

    FilesState& files_;
    BrowserState& browser_;
    FilesPorts& ports_;
};

} // namespace telvarin::files
