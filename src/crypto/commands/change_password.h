#pragma once
// "Cambiar Password...": every encrypted file of a folder (and, when asked,
// of all its sub-folders) that opens with an old password is re-encrypted
// with a new one, and the counts are reported. The walk is RekeyFolder
// (crypto/rekey.h): each file goes from its old container to its new one in
// one pass, never as a plain file, and a file that fails keeps its old
// container.
//
// The dialog TfrmCambiarPassword (forms/) shows the entry and runs the OK
// button's checks below; the command runs the walk with a progress box that
// can be cancelled between files.
//
// Thread: the user-interface thread.

#include <QString>

#include <optional>

namespace telvarin {
struct BrowserState;
struct CryptoState;
}

namespace telvarin::crypto {

// Spanish; shown through CryptoText.
inline constexpr char kChangePasswordConfirm[] =
    QT_TRANSLATE_NOOP("crypto", "Se va a cambiar el Password.\r\n¿Está seguro?");
inline constexpr char kNewPasswordIllegal[] =
    QT_TRANSLATE_NOOP("crypto", "Nuevo Password ilegal! Elija otro Nuevo Password");
inline constexpr char kFolderMissing[] = QT_TRANSLATE_NOOP("crypto", "La Carpeta Especificada No Existe!");

// What the dialog holds.
struct ChangePasswordEntry {
    QString folder;
    QString password;     // the old one
    QString newPassword;
    bool recursive = false;
};

// What the OK button does with an entry: a box to show (the dialog stays
// open after an error or information box; after the confirmation it closes
// when the user answers OK).
struct ChangePasswordCheck {
    enum class Box { Error, Information, Confirm };
    Box box = Box::Error;
    QString message;
};

// The OK button's checks, in order: a folder text without a final "/" gets
// one (in the entry); an illegal old password ("Password ilegal! Elija otro
// Password"), an illegal new one ("Nuevo Password ilegal! Elija otro Nuevo
// Password"), a missing folder ("La Carpeta Especificada No Existe!"), an
// empty old password (information "Debe ingresar el Password."); then a new
// password that can encrypt nothing (empty, or a key failing the weak-key
// test) is refused like an illegal one, since every file would fail with it;
// otherwise the confirmation "Se va a cambiar el Password.\r\n¿Está seguro?".
ChangePasswordCheck CheckChangePassword(ChangePasswordEntry& entry);

class ChangePasswordPorts {
public:
    virtual ~ChangePasswordPorts() = default;
    // The dialog, preset with the folder and the remembered password;
    // nothing when cancelled.
    virtual std::optional<ChangePasswordEntry> askChangePassword(const QString& folder, const QString& password) = 0;
    // Progress while the walk runs: started, stepped with the files done so
    // far (false: the user cancelled), finished.
    virtual void beginProgress(const QString& title, int total) = 0;
    virtual bool stepProgress(int done) = 0;
    virtual void endProgress() = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void showFileError(const QString& text) = 0;
    // mnuForgetPasswordClick: a file did not open with the old password.
    virtual void forgetPassword() = 0;
};

class ChangePasswordCommand {
public:
    ChangePasswordCommand(CryptoState& crypto, const BrowserState& browser, ChangePasswordPorts& ports);

    // mnuCambiarPasswordClick: the dialog, the walk, then the counts
    // ("Archivos Reencriptados OK: n\r\nErrores: n\r\nCarpetas Afectadas:
    // n"). The remembered password is not changed by it (only forgotten
    // when a file does not open with the old one). A cancelled walk reports
    // what it did up to then; a folder that cannot be read reports its error
    // instead of the counts.
    void mnuCambiarPasswordClick();

private:
    CryptoState& crypto_;
    const BrowserState& browser_;
    ChangePasswordPorts& ports_;
};

} // namespace telvarin::crypto
