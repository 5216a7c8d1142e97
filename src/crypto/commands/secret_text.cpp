#include "crypto/commands/secret_text.h"

#include <string_view>

#include "crypto/secure_wipe.h"

namespace telvarin::crypto {

void WipeText(QString& text) noexcept {
    // Only heap buffers: a literal's characters are read-only and no secret.
    if (!text.isEmpty() && text.data_ptr().d_ptr() != nullptr)
        SecureWipe(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

void WipeText(QByteArray& bytes) noexcept {
    if (!bytes.isEmpty() && bytes.data_ptr().d_ptr() != nullptr)
        SecureWipe(const_cast<char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    bytes = QByteArray();
}

void WipeText(std::string& bytes) noexcept {
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
    bytes.shrink_to_fit();
}

Password PasswordFromTyped(const QString& typed, PasswordError* error) {
    PasswordError e = PasswordError::None;
    QByteArray utf8 = typed.toUtf8();
    Password password =
        Password::FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), e);
    WipeText(utf8);
    if (error) *error = e;
    return password;
}

QString DetachedCopy(const QString& text) {
    return QString(text.constData(), text.size());
}

} // namespace telvarin::crypto
