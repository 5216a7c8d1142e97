#pragma once
// The remembered password and the commands around it: the two password
// prompts' rules, forgetting, entering, encrypting and decrypting the
// selected file or the whole folder, and the hint of the encrypted-file
// marker.
//
// The password lives in memory only, as a crypto::Password (wiped whenever it
// is dropped or replaced): never in settings, logs or messages. It is
// forgotten by F6, by a wrong password in the decrypt command, and at a
// listing when the user asked for that in the prompt.
//
// Reaches the window through PasswordPorts (the dialogs are scripted in
// tests). Thread: the user-interface thread.

#include <QString>

#include <functional>
#include <optional>

namespace telvarin {
struct BrowserState;
struct CryptoState;
struct ShellState;
struct ViewState;
}
namespace telvarin::browser {
class FolderBrowser;
}

namespace telvarin::crypto {

// Spanish; shown through CryptoText.
inline constexpr char kPasswordForgotten[] = QT_TRANSLATE_NOOP("crypto", "Password olvidado");
inline constexpr char kNoPlusMinus[] =
    QT_TRANSLATE_NOOP("crypto", "No se pueden usar \"+\" ni \"-\" como parte del Password");
inline constexpr char kNoDecryptConfirm[] = QT_TRANSLATE_NOOP("crypto",
    "ATENCION!\r\nHa seleccionado la Opción de \"No Permitir Desencriptar\".\r\nEl archivo solo podrá verse "
    "desde Telvarin© Graphic Viewer.\r\n\r\n¿Está seguro de esto?");
inline constexpr char kCaptureWarning[] = QT_TRANSLATE_NOOP("crypto", "No está bien capturar imagenes encriptadas!!");
inline constexpr char kPasswordMismatch[] =
    QT_TRANSLATE_NOOP("crypto", "Los dos Password no coinciden. Vuelva a escribirlos.");

// What the OK button of a password prompt says of the typed text: nothing
// (it may close) or the message to show, checked in this order:
//  - "Password ilegal! Elija otro Password" (error) or "Debe ingresar el
//    Password." (information), as Password::FromUtf8 refuses it;
//  - kPasswordMismatch (error) when `repeated` is given and differs: the
//    encryption prompt's second box, shown while "Ocultar" hides a typo;
//  - "Password inseguro! Elija otro Password" (error) when its key fails the
//    weak-key test: nothing could be encrypted with it, and no container
//    was ever written with it.
struct EntryCheck {
    enum class Box { None, Error, Information };
    Box box = Box::None;
    QString message;
};
EntryCheck CheckPasswordEntry(const QString& typed, const std::optional<QString>& repeated = std::nullopt);

// The encryption prompt drops a typed "+" or "-" (and warns).
bool RefusedInEncryptPrompt(QChar c);

struct EncryptPromptAnswer {
    bool accepted = false;
    QString password;   // as typed; checked by CheckPasswordEntry already
    bool noDecrypt = false;
};

enum class DecryptPromptResult { Ok, Cancel, SkipPrevious, SkipNext, Aborted };
struct DecryptPromptAnswer {
    DecryptPromptResult result = DecryptPromptResult::Cancel;
    QString password;
    bool forgetOnLeave = false;
};

class PasswordPorts {
public:
    virtual ~PasswordPorts() = default;
    virtual bool windowVisible() const = 0;
    // The modal prompts (TfrmAskPassword, TFrmAskUnPassword).
    virtual EncryptPromptAnswer promptEncryptPassword() = 0;
    virtual DecryptPromptAnswer promptDecryptPassword() = 0;
    // The walk by one entry (the decryption prompt's Up and Down).
    virtual void moveSelection(bool next) = 0;
    // The file-request service follows the password.
    virtual void restartRequestService() = 0;
    virtual void stopRequestService() = 0;
    // The remembered password was forgotten: copies kept elsewhere (the
    // shown picture's, a decode ahead) go too.
    virtual void passwordForgotten() = 0;
    virtual void setStatus(const QString& text) = 0;
    // The hint of imgEncrypted, and the window caption refreshed.
    virtual void setEncryptionHint(const QString& hint) = 0;
    virtual void refreshCaption() = 0;
    virtual void refreshLockIcon() = 0;
    // A file could not be read or written (the system's message).
    virtual void showFileError(const QString& text) = 0;
    // The list's repainting while a folder-wide command runs.
    virtual void setListUpdatesEnabled(bool enabled) = 0;
    // Progress of a folder-wide command: started with the count, stepped
    // (false: the user cancelled, stop before the next file), finished.
    virtual void beginProgress(const QString& title, int total) = 0;
    virtual bool stepProgress(int done) = 0;
    virtual void endProgress() = 0;
};

class PasswordCommands {
public:
    PasswordCommands(CryptoState& crypto, BrowserState& browser, const ViewState& view, const ShellState& shell,
                     browser::FolderBrowser& list, PasswordPorts& ports);

    bool AskEncryptPassword();
    bool AskDecryptPassword();
    void mnuForgetPasswordClick();
    void mnuIngresarPasswordClick();
    void mnuEncryptFileClick();
    void mnuDecryptFileClick();
    // Encrypts (true) or decrypts every file of the list as it stood at the
    // start (browser/folder_walk.h); the progress box is begun once a
    // password is held.
    void CryptFolder(bool encrypt);
    void RefreshEncryptionHint();
    // The listing may forget the password (asked for in the prompt).
    void LeavingFolder();

    // Whether a screen capture must be spoiled now: the window shown or full
    // screen, and the selected entry encrypted.
    bool CaptureGuardApplies() const;

private:
    // Encrypts or decrypts the selected file; its new name when it got one.
    QString cryptSelected(bool encrypt);

    CryptoState& crypto_;
    BrowserState& browser_;
    const ViewState& view_;
    const ShellState& shell_;
    browser::FolderBrowser& list_;
    PasswordPorts& ports_;
};

} // namespace telvarin::crypto
