#pragma once
// The remembered password and what the shown encrypted file told about it, and
// the temporary files of decrypted videos.
//
// folderPassword lives in memory only, as the cipher's own password type,
// which wipes its bytes whenever it is cleared, replaced or destroyed: never
// logged, saved or shown.

#include <QString>

#include "crypto/password.h"

namespace telvarin {

struct CryptoState {
    crypto::Password folderPassword; // the one remembered password; empty: none
    QString encryptDescription;      // description written into files encrypted next
    QString fileDescription;         // description read from the shown encrypted file
    bool wrongPassword = false;      // the shown encrypted file did not match folderPassword
    bool passwordRefused = false;    // the password prompt was refused
    bool forgetPasswordOnLeave = false;  // forget folderPassword when another folder is listed
    bool noDecryptMark = false;      // the shown encrypted file forbids decryption
    QString tempPrefix;              // private temporary folder + "/msidtf"
    bool tempFilesPending = false;   // the temporary-file sweep has work
};

} // namespace telvarin
