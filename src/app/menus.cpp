#include "app/menus.h"

namespace telvarin {
namespace {

using C = browser::Command;
constexpr PopupKind O = PopupKind::Options, E = PopupKind::Encrypt, M = PopupKind::Manipulation;

constexpr MenuItemSpec kItems[] = {
    {O, "mnuConfiguraciones", "Configuraciones...", "", C::SettingsDialog, false, true},
    {O, "mnuSetearBookMark", "Setear &BookMark", "F9", C::AddBookmark, false, false},
    {O, "mnuIraBookMark", "&Ir a BookMark", "F10", C::BookmarkForward, false, true},
    {O, "mnuAutoHide", "&AutoHide", "", C::ToggleAutoHide, true, false},
    {O, "mnuAutoAjustar", "AutoAjustar a tamaño de la &ventana", "", C::ToggleAutoAjustar, true, false},
    {O, "mnuFindeCarpeta", "&Fin de Carpeta sigue en Próxima Carpeta", "", C::ToggleContinueNextFolder, true, false},
    {O, "mnuMoveVexingCursor", "Correr Cursor cuando moleste", "", C::ToggleVexingCursor, true, false},
    {O, "mnuSmartOrder", "&Ordenar Archivos Inteligentemente", "", C::ToggleSmartOrder, true, false},
    {O, "mnuEXIFinPicture", "EXIF in Picture", "Ctrl+Alt+E", C::ToggleExifInPicture, true, true},
    {O, "mnuSetearcomoCarpetaDefault", "Setear como Carpeta &Default", "", C::SetDefaultFolder, false, false},
    {O, "mnuDefaultNuevaCarpeta", "Defaultear Nueva Carpeta en el Escritorio", "", C::NewDefaultFolderOnDesktop, false,
     false},
    {O, "mnuCopyMode", "Modalidad de Copia de Archivos", "", C::CopyModeOn, true, false},
    {O, "mnuMoveMode", "Modalidad de Mover Archivos", "", C::MoveModeOn, true, true},
    {O, "mnuExif", "Información de la  Imagen (EXIF)...", "Alt+E", C::ShowExifWindow, false, false},
    {O, "mnuInstalar", "Instalar Telvarin© en esta PC", "", C::None, false, false},
    {O, "mnuInstalarCompleto", "Instalar Telvarin© en esta PC", "", C::InstallFull, false, false, "mnuInstalar"},
    {O, "mnuInstalarSoloEncriptado", "Sólo Registrar extensiones Encriptadas", "", C::InstallEncryptedOnly, false, false,
     "mnuInstalar"},
    {O, "mnuAyuda", "Ayuda...", "F1", C::HelpPage, false, false},
    {O, "mnuAcercaDe", "Acerca de...", "", C::AboutPage, false, false},

    {E, "mnuEncryptFile", "&Encriptar este Archivo...", "F7", C::EncryptSelected, false, false},
    {E, "mnuDecryptFile", "&Desencriptar este Archivo", "F8", C::DecryptSelected, false, true},
    {E, "mnuEncryptDir", "Encriptar toda la Carpeta...", "", C::EncryptFolder, false, false},
    {E, "mnuDecryptDir", "Desencriptar toda la Carpeta", "", C::DecryptFolder, false, false},
    {E, "mnuCambiarPassword", "Cambiar Password...", "", C::ChangePassword, false, true},
    {E, "mnuIngresarPassword", "Ingresar Password...", "", C::EnterPassword, false, false},
    {E, "mnuForgetPassword", "&Olvidar Password", "F6", C::ForgetPassword, false, true},
    {E, "mnuTrogleMark", "Alternar Marca de Solo Lectura (ReadOnly)", "F12", C::ToggleReadOnlyMark, false, false},
    {E, "mnuSetReadOnlyAll", "Setear ReadOnly a toda la Carpeta", "", C::ReadOnlyAll, false, false},
    {E, "mnuSetReadOnlyNone", "Setear No-ReadOnly a toda la Carpeta", "", C::ReadOnlyNone, false, false},
    {E, "mnuMoveAllReadOnly", "Mover todos los ReadOnly a Carpeta Default", "", C::MoveAllReadOnly, false, true},
    {E, "mnuRenombrarBulk", "Renombrar/Renumerar todos los Archivos...", "", C::RenumberAll, false, false},

    {M, "mnuRotate90Right", "Rotar 90° en Sentido Horario", "Alt+W", C::Rotate90Right, false, false},
    {M, "mnuRotate90Left", "Rotar 90° en Sentido Anti-Horario", "Alt+Q", C::Rotate90Left, false, false},
    {M, "mnuRotate180", "Rotar 180° ", "", C::Rotate180, false, true},
    {M, "mnuFlipH", "Voltear Horizontalmente", "", C::FlipHorizontal, false, false},
    {M, "mnuFlipV", "Voltear Verticalmente", "", C::FlipVertical, false, true},
    {M, "mnuScrinkToMySize", "Achicar a %1", "Alt+S", C::ShrinkToMySize, false, false},
    {M, "mnuScrinkToMySizeFolder", "Achicar a %1 toda la carpeta", "", C::ShrinkFolderToMySize, false, false},
    {M, "mnuAjustarBrillo", "Ajustar Brillo...", "", C::AdjustBrightness, false, false},
};

} // namespace

std::span<const MenuItemSpec> MenuItems() {
    return kItems;
}

} // namespace telvarin
