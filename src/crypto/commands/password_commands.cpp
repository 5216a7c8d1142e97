#include "crypto/commands/password_commands.h"

#include <exception>

#include "browser/folder_walk.h"
#include "browser/listing.h"
#include "crypto/commands/crypto_text.h"
#include "crypto/commands/secret_text.h"
#include "crypto/container.h"
#include "crypto/password.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "state/crypto_state.h"
#include "state/shell_state.h"
#include "state/view_state.h"
#include "text/cp1252.h"

namespace telvarin::crypto {
namespace {

bool isEncryptedName(const QString& name) {
    return IsEncryptedName(platform::encodePath(name).toStdString());
}

} // namespace

EntryCheck CheckPasswordEntry(const QString& typed, const std::optional<QString>& repeated) {
    PasswordError error = PasswordError::None;
    const Password password = PasswordFromTyped(typed, &error);
    if (error == PasswordError::Illegal) return {EntryCheck::Box::Error, CryptoText(PasswordErrorText(error))};
    if (error == PasswordError::Empty) return {EntryCheck::Box::Information, CryptoText(PasswordErrorText(error))};
    // A typo first: "insecure" would send the user looking in the wrong place.
    if (repeated && *repeated != typed) return {EntryCheck::Box::Error, CryptoText(kPasswordMismatch)};
    if (const PasswordError key = password.CheckKey(); key != PasswordError::None)
        return {EntryCheck::Box::Error, CryptoText(PasswordErrorText(key))};
    return {};
}

bool RefusedInEncryptPrompt(QChar c) {
    return c == u'+' || c == u'-';
}

PasswordCommands::PasswordCommands(CryptoState& crypto, BrowserState& browser, const ViewState& view,
                                   const ShellState& shell, browser::FolderBrowser& list, PasswordPorts& ports)
    : crypto_(crypto), browser_(browser), view_(view), shell_(shell), list_(list), ports_(ports) {}

bool PasswordCommands::AskEncryptPassword() {
    if (ports_.windowVisible() && crypto_.folderPassword.empty()) {
        EncryptPromptAnswer a = ports_.promptEncryptPassword();
        if (a.accepted) {
            crypto_.folderPassword = PasswordFromTyped(a.password);
            crypto_.encryptDescription.clear();
            crypto_.noDecryptMark = a.noDecrypt;
        }
        WipeText(a.password);
    }
    return !crypto_.folderPassword.empty();
}

bool PasswordCommands::AskDecryptPassword() {
    if (crypto_.folderPassword.empty() && (ports_.windowVisible() || view_.fullScreen || shell_.showPending)) {
        DecryptPromptAnswer a = ports_.promptDecryptPassword();
        switch (a.result) {
        case DecryptPromptResult::Ok:
            crypto_.folderPassword = PasswordFromTyped(a.password);
            crypto_.forgetPasswordOnLeave = a.forgetOnLeave;
            crypto_.passwordRefused = !browser_.showEncrypted;
            break;
        case DecryptPromptResult::Cancel: crypto_.passwordRefused = true; break;
        case DecryptPromptResult::SkipPrevious: ports_.moveSelection(false); break;
        case DecryptPromptResult::SkipNext: ports_.moveSelection(true); break;
        case DecryptPromptResult::Aborted: break;
        }
        WipeText(a.password);
    }
    // The service keeps its block while it runs (a client may hold it open);
    // only forgetting the password removes it.
    if (!crypto_.folderPassword.empty()) ports_.restartRequestService();
    return !crypto_.folderPassword.empty();
}

void PasswordCommands::mnuForgetPasswordClick() {
    crypto_.passwordRefused = !browser_.showEncrypted;
    crypto_.folderPassword.Clear();
    ports_.passwordForgotten();
    ports_.stopRequestService();
    ports_.setStatus(CryptoText(kPasswordForgotten));
}

void PasswordCommands::mnuIngresarPasswordClick() {
    mnuForgetPasswordClick();
    AskDecryptPassword();
}

void PasswordCommands::LeavingFolder() {
    if (!crypto_.folderPassword.empty() && crypto_.forgetPasswordOnLeave) {
        crypto_.folderPassword.Clear();
        ports_.passwordForgotten();
    }
}

void PasswordCommands::mnuEncryptFileClick() {
    cryptSelected(true);
}

void PasswordCommands::mnuDecryptFileClick() {
    cryptSelected(false);
}

QString PasswordCommands::cryptSelected(bool encrypt) {
    const int row = list_.selectedRow();
    if (row < 0) return {};
    if (encrypt ? !AskEncryptPassword() : !AskDecryptPassword()) return {};
    const QString folder = browser_.currentFolder;
    const QString path = folder + list_.model()->caption(row);
    CryptFileResult r;
    try {
        const std::string description = text::toCp1252(crypto_.encryptDescription.toStdString());
        r = CryptFile(platform::encodePath(path).toStdString(), crypto_.folderPassword,
                      encrypt ? Direction::Encrypt : Direction::Decrypt, crypto_.noDecryptMark, description);
    } catch (const std::exception& e) {
        ports_.showFileError(QString::fromLocal8Bit(e.what()));
        return {};
    }
    if (r.reported) {
        crypto_.fileDescription = QString::fromStdString(text::fromCp1252(r.description));
        crypto_.wrongPassword = r.wrongPassword;
        if (!encrypt) crypto_.noDecryptMark = r.noDecrypt;
    }
    if (!encrypt && r.outcome == CryptOutcome::WrongPassword) mnuForgetPasswordClick();
    if (r.resultName.empty()) return {};
    const QString newPath = platform::decodePath(QByteArray::fromStdString(r.resultName));
    const QString newName = newPath.mid(newPath.lastIndexOf(u'/') + 1);
    // The list's entry follows the file (not re-sorted).
    list_.model()->setCaption(row, newName);
    list_.model()->setImageIndex(row, list_.IconIndexFor(newPath));
    ports_.refreshLockIcon();
    return newName;
}

void PasswordCommands::CryptFolder(bool encrypt) {
    // The names as they stood at the start, whatever a re-listing would do
    // to the rows meanwhile; the selection comes back by name.
    browser::FolderWalk walk(list_, browser_, browser::FolderWalk::Opening::Suppressed);
    struct Frame {
        PasswordPorts& ports;
        bool progress = false;
        ~Frame() {
            ports.setListUpdatesEnabled(true);
            if (progress) ports.endProgress();
        }
    } frame{ports_};
    ports_.setListUpdatesEnabled(false);
    const QString title = encrypt ? QCoreApplication::translate("crypto", "Encriptar toda la Carpeta")
                                  : QCoreApplication::translate("crypto", "Desencriptar toda la Carpeta");
    const auto& entries = walk.entries();
    // The progress box appears only once a password is held: until then the
    // first file's prompt is what the user has to answer, and a box over it
    // would stand in its way.
    auto startProgress = [&] {
        if (frame.progress || crypto_.folderPassword.empty()) return;
        ports_.beginProgress(title, static_cast<int>(entries.size()));
        frame.progress = true;
    };
    startProgress();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (frame.progress && !ports_.stepProgress(static_cast<int>(i))) break;
        if (entries[i].kind == browser::EntryKind::Folder) continue;
        const int row = walk.rowOf(i);
        if (row < 0) continue;
        list_.selectRow(row);
        const QString renamed = cryptSelected(encrypt);
        if (!renamed.isEmpty()) walk.renamed(i, renamed);
        startProgress();
    }
}

void PasswordCommands::RefreshEncryptionHint() {
    QString hint = QCoreApplication::translate("crypto", "Archivo Encriptado");
    if (!crypto_.folderPassword.empty()) {
        if (!crypto_.fileDescription.trimmed().isEmpty())
            hint = QCoreApplication::translate("crypto", "Descripción: ") + crypto_.fileDescription;
        if (crypto_.wrongPassword) {
            hint += QCoreApplication::translate("crypto", "\nPassword Incorrecto");
        } else {
            hint += QCoreApplication::translate("crypto", "\nPassword OK!");
            if (crypto_.noDecryptMark) hint += QCoreApplication::translate("crypto", "\nDesencriptación No Permitida");
        }
    }
    ports_.setEncryptionHint(hint);
    ports_.refreshCaption();
}

bool PasswordCommands::CaptureGuardApplies() const {
    if (!ports_.windowVisible() && !view_.fullScreen) return false;
    const int row = list_.selectedRow();
    return row >= 0 && isEncryptedName(list_.model()->caption(row));
}

} // namespace telvarin::crypto
