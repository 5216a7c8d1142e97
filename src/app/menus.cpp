#include "app/menus.h"

#include <QCoreApplication>

namespace telvarin {
namespace {

using C = browser::Command;
constexpr PopupKind O = PopupKind::Options, E = PopupKind::Encrypt, M = PopupKind::Manipulation;

constexpr MenuItemSpec kItems[] = {
    {O, "mnuConfiguraciones", QT_TRANSLATE_NOOP("menus", "Configuraciones..."), "", C::SettingsDialog, false, true},
    {O, "mnuSetearBookMark", QT_TRANSLATE_NOOP("menus", "Setear &BookMark"), "F9", C::AddBookmark, false, false},
    {O, "mnuIraBookMark", QT_TRANSLATE_NOOP("menus", "&Ir a BookMark"), "F10", C::BookmarkForward, false, true},
    // Beyond the original menu: the slideshow (its key was free) and the order by date.
    {O, "mnuSlideShow", QT_TRANSLATE_NOOP("menus", "&Presentación de Imágenes"), "F4", C::Slideshow, false, true},
    {O, "mnuAutoHide", QT_TRANSLATE_NOOP("menus", "&AutoHide"), "", C::ToggleAutoHide, true, false},
    {O, "mnuAutoAjustar",
     QT_TRANSLATE_NOOP("menus", "AutoAjustar a tamaño de la &ventana"), "", C::ToggleAutoAjustar, true, false},
    {O, "mnuFindeCarpeta",
     QT_TRANSLATE_NOOP("menus", "&Fin de Carpeta sigue en Próxima Carpeta"),
     "", C::ToggleContinueNextFolder, true, false},
    {O, "mnuMoveVexingCursor",
     QT_TRANSLATE_NOOP("menus", "Correr Cursor cuando moleste"), "", C::ToggleVexingCursor, true, false},
    {O, "mnuSmartOrder",
     QT_TRANSLATE_NOOP("menus", "&Ordenar Archivos Inteligentemente"), "", C::ToggleSmartOrder, true, false},
    {O, "mnuOrdenFecha",
     QT_TRANSLATE_NOOP("menus", "Ordenar por Fec&ha de la Foto"), "", C::ToggleDateOrder, true, false},
    {O, "mnuMiniaturas", QT_TRANSLATE_NOOP("menus", "Ver &Miniaturas"), "Alt+M", C::ToggleThumbnails, true, false},
    {O, "mnuEXIFinPicture",
     QT_TRANSLATE_NOOP("menus", "EXIF in Picture"), "Ctrl+Alt+E", C::ToggleExifInPicture, true, true},
    {O, "mnuSetearcomoCarpetaDefault",
     QT_TRANSLATE_NOOP("menus", "Setear como Carpeta &Default"), "", C::SetDefaultFolder, false, false},
    {O, "mnuDefaultNuevaCarpeta",
     QT_TRANSLATE_NOOP("menus", "Defaultear Nueva Carpeta en el Escritorio"), "", C::NewDefaultFolderOnDesktop, false,
     false},
    {O, "mnuCopyMode", QT_TRANSLATE_NOOP("menus", "Modalidad de Copia de Archivos"), "", C::CopyModeOn, true, false,
     nullptr, "copyOrMove"},
    {O, "mnuMoveMode", QT_TRANSLATE_NOOP("menus", "Modalidad de Mover Archivos"), "", C::MoveModeOn, true, true,
     nullptr, "copyOrMove"},
    {O, "mnuExif",
     QT_TRANSLATE_NOOP("menus", "Información de la  Imagen (EXIF)..."), "Alt+E", C::ShowExifWindow, false, false},
    {O, "mnuInstalar", QT_TRANSLATE_NOOP("menus", "Instalar Telvarin© en esta PC"), "", C::None, false, false},
    {O, "mnuInstalarCompleto",
     QT_TRANSLATE_NOOP("menus", "Instalar Telvarin© en esta PC"), "", C::InstallFull, false, false, "mnuInstalar"},
    {O, "mnuInstalarSoloEncriptado",
     QT_TRANSLATE_NOOP("menus", "Sólo Registrar extensiones Encriptadas"), "", C::InstallEncryptedOnly, false, false,
     "mnuInstalar"},
    {O, "mnuAyuda", QT_TRANSLATE_NOOP("menus", "Ayuda..."), "F1", C::HelpPage, false, false},
    {O, "mnuAcercaDe", QT_TRANSLATE_NOOP("menus", "Acerca de..."), "", C::AboutPage, false, false},

    {E, "mnuEncryptFile",
     QT_TRANSLATE_NOOP("menus", "&Encriptar este Archivo..."), "F7", C::EncryptSelected, false, false},
    {E, "mnuDecryptFile",
     QT_TRANSLATE_NOOP("menus", "&Desencriptar este Archivo"), "F8", C::DecryptSelected, false, true},
    {E, "mnuEncryptDir",
     QT_TRANSLATE_NOOP("menus", "Encriptar toda la Carpeta..."), "", C::EncryptFolder, false, false},
    {E, "mnuDecryptDir",
     QT_TRANSLATE_NOOP("menus", "Desencriptar toda la Carpeta"), "", C::DecryptFolder, false, false},
    {E, "mnuCambiarPassword", QT_TRANSLATE_NOOP("menus", "Cambiar Password..."), "", C::ChangePassword, false, true},
    {E, "mnuIngresarPassword", QT_TRANSLATE_NOOP("menus", "Ingresar Password..."), "", C::EnterPassword, false, false},
    {E, "mnuForgetPassword", QT_TRANSLATE_NOOP("menus", "&Olvidar Password"), "F6", C::ForgetPassword, false, true},
    {E, "mnuTrogleMark",
     QT_TRANSLATE_NOOP("menus", "Alternar Marca de Solo Lectura (ReadOnly)"),
     "F12", C::ToggleReadOnlyMark, false, false},
    {E, "mnuSetReadOnlyAll",
     QT_TRANSLATE_NOOP("menus", "Setear ReadOnly a toda la Carpeta"), "", C::ReadOnlyAll, false, false},
    {E, "mnuSetReadOnlyNone",
     QT_TRANSLATE_NOOP("menus", "Setear No-ReadOnly a toda la Carpeta"), "", C::ReadOnlyNone, false, false},
    {E, "mnuMoveAllReadOnly",
     QT_TRANSLATE_NOOP("menus", "Mover todos los ReadOnly a Carpeta Default"), "", C::MoveAllReadOnly, false, true},
    {E, "mnuRenombrarBulk",
     QT_TRANSLATE_NOOP("menus", "Renombrar/Renumerar todos los Archivos..."), "", C::RenumberAll, false, false},

    {M, "mnuRotate90Right",
     QT_TRANSLATE_NOOP("menus", "Rotar 90° en Sentido Horario"), "Alt+W", C::Rotate90Right, false, false},
    {M, "mnuRotate90Left",
     QT_TRANSLATE_NOOP("menus", "Rotar 90° en Sentido Anti-Horario"), "Alt+Q", C::Rotate90Left, false, false},
    {M, "mnuRotate180", QT_TRANSLATE_NOOP("menus", "Rotar 180° "), "", C::Rotate180, false, true},
    {M, "mnuFlipH", QT_TRANSLATE_NOOP("menus", "Voltear Horizontalmente"), "", C::FlipHorizontal, false, false},
    {M, "mnuFlipV", QT_TRANSLATE_NOOP("menus", "Voltear Verticalmente"), "", C::FlipVertical, false, true},
    {M, "mnuScrinkToMySize", QT_TRANSLATE_NOOP("menus", "Achicar a %1"), "Alt+S", C::ShrinkToMySize, false, false},
    {M, "mnuScrinkToMySizeFolder",
     QT_TRANSLATE_NOOP("menus", "Achicar a %1 toda la carpeta"), "", C::ShrinkFolderToMySize, false, false},
    {M, "mnuAjustarBrillo", QT_TRANSLATE_NOOP("menus", "Ajustar Brillo..."), "", C::AdjustBrightness, false, true},
    // Beyond the original menu: 100% (its key, Alt+1, was free).
    {M, "mnuZoom100", QT_TRANSLATE_NOOP("menus", "Ver al 100%"), "Alt+1", C::ZoomToActualSize, false, false},
};

} // namespace

std::span<const MenuItemSpec> MenuItems() {
    return kItems;
}

QString MenuCaption(const MenuItemSpec& item) {
    return QCoreApplication::translate("menus", item.caption);
}

} // namespace telvarin
