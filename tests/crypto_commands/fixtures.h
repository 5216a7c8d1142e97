#pragma once
// Encrypted files made by the tests: plain bytes of a pattern, encrypted in
// place with CryptFile as the viewer's commands do.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

#include "crypto/container.h"
#include "crypto/password.h"
#include "platform/native_path.h"
#include "test_util.h"

namespace telvarin::crypto::test {

inline const char kClave[] = "clave";

// Writes `plain` to folder/name, encrypts it with `password` and returns the
// encrypted file's path (name + "_").
inline QString encryptedFile(const QString& folder, const QString& name, const std::vector<uint8_t>& plain,
                             const char* password = kClave) {
    const std::string path = platform::encodePath(folder + u'/' + name).toStdString();
    WriteAll(path, plain);
    const auto r = CryptFile(path, Password::FromCp1252(password), Direction::Encrypt, false);
    EXPECT_EQ(r.outcome, CryptOutcome::Done);
    return platform::decodePath(QByteArray::fromStdString(r.resultName));
}

} // namespace telvarin::crypto::test
