#include "crypto/commands/change_password.h"

#include <exception>
#include <string>

#include "crypto/commands/crypto_text.h"
#include "crypto/commands/password_commands.h"
#include "crypto/commands/secret_text.h"
#include "crypto/password.h"
#include "crypto/rekey.h"
#include "platform/file_attributes.h"
#include "platform/native_path.h"
#include "state/browser_state.h"
#include "state/crypto_state.h"
#include "text/cp1252.h"

namespace telvarin::crypto {
namespace {

bool illegal(const QString& typed) {
    return CheckPasswordEntry(typed).box == EntryCheck::Box::Error;
}

// Ends the walk from inside it when the user cancels.
struct Cancelled {};

} // namespace

ChangePasswordCheck CheckChangePassword(ChangePasswordEntry& e) {
    if (!e.folder.isEmpty() && !e.folder.endsWith(u'/')) e.folder += u'/';
    if (illegal(e.password))
        return {ChangePasswordCheck::Box::Error, CryptoText(PasswordErrorText(PasswordError::Illegal))};
    if (illegal(e.newPassword)) return {ChangePasswordCheck::Box::Error, CryptoText(kNewPasswordIllegal)};
    if (!platform::isFolder(e.folder)) return {ChangePasswordCheck::Box::Error, CryptoText(kFolderMissing)};
    if (e.password.isEmpty())
        return {ChangePasswordCheck::Box::Information, CryptoText(PasswordErrorText(PasswordError::Empty))};
    // Nothing can be encrypted with an empty or weak new password: refused
    // here rather than failing every file.
    if (PasswordFromTyped(e.newPassword).CheckKey() != PasswordError::None)
        return {ChangePasswordCheck::Box::Error, CryptoText(kNewPasswordIllegal)};
    return {ChangePasswordCheck::Box::Confirm, CryptoText(kChangePasswordConfirm)};
}

ChangePasswordCommand::ChangePasswordCommand(CryptoState& crypto, const BrowserState& browser,
                                             ChangePasswordPorts& ports)
    : crypto_(crypto), browser_(browser), ports_(ports) {}

void ChangePasswordCommand::mnuCambiarPasswordClick() {
    // The prompt starts with the remembered password; each text on the way
    // to it and back is wiped once used.
    std::string remembered(reinterpret_cast<const char*>(crypto_.folderPassword.data()), crypto_.folderPassword.size());
    std::string utf8 = text::fromCp1252(remembered);
    WipeText(remembered);
    QString shown = QString::fromStdString(utf8);
    WipeText(utf8);
    std::optional<ChangePasswordEntry> entry = ports_.askChangePassword(browser_.currentFolder, shown);
    WipeText(shown);
    if (!entry) return;
    const Password oldPassword = PasswordFromTyped(entry->password);
    const Password newPassword = PasswordFromTyped(entry->newPassword);
    WipeText(entry->password);
    WipeText(entry->newPassword);

    RekeyCounters counters;
    int filesDone = 0;
    bool cancelled = false;
    RekeyEvents events;
    events.beforeFile = [&](const std::string&) {
        if (cancelled || !ports_.stepProgress(filesDone)) {
            cancelled = true;
            throw Cancelled{};
        }
    };
    events.onFile = [&](const std::string&, const CryptFileResult& r) {
        ++filesDone;
        if (!r.reported) return;
        crypto_.fileDescription = QString::fromStdString(text::fromCp1252(r.description));
        crypto_.noDecryptMark = r.noDecrypt;
        crypto_.wrongPassword = r.wrongPassword;
    };
    events.onError = [&](const std::string&, const FileError&) { ++filesDone; };
    events.onWrongPassword = [&] { ports_.forgetPassword(); };
    // Keeps the box alive during a long file; a cancel counts between files.
    events.progress = [&](uint64_t, uint64_t) {
        if (!cancelled && !ports_.stepProgress(filesDone)) cancelled = true;
    };

    ports_.beginProgress(QCoreApplication::translate("crypto", "Cambiar Password"), 0);
    try {
        RekeyFolder(platform::encodePath(entry->folder).toStdString(), oldPassword, newPassword, entry->recursive,
                    counters, events);
    } catch (const Cancelled&) {
        // The counts so far are reported.
    } catch (const std::exception& e) {
        ports_.endProgress();
        ports_.showFileError(QString::fromLocal8Bit(e.what()));
        return;
    }
    ports_.endProgress();
    ports_.showInformation(QString::fromStdString(
        RekeySummary(counters, "\r\n", [](const char* label) { return CryptoText(label).toStdString(); })));
}

} // namespace telvarin::crypto
