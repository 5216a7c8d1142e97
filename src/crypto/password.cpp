#include "crypto/password.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crypto/blowfish.h"
#include "crypto/secure_wipe.h"
#include "text/cp1252.h"
#include "text/translatable.h"
#include "text/trim.h"

namespace telvarin::crypto {

const char* PasswordErrorText(PasswordError e) noexcept
{
    switch (e) {
    case PasswordError::None: return "";
    case PasswordError::Illegal: return QT_TRANSLATE_NOOP("crypto", "Password ilegal! Elija otro Password");
    case PasswordError::Empty: return QT_TRANSLATE_NOOP("crypto", "Debe ingresar el Password.");
    case PasswordError::Weak: return QT_TRANSLATE_NOOP("crypto", "Password inseguro! Elija otro Password");
    }
    return "";
}

Password::~Password() { Clear(); }

Password::Password(const Password& other)
    : size_(other.size_)
{
    std::memcpy(bytes_.data(), other.bytes_.data(), size_);
}

Password& Password::operator=(const Password& other)
{
    if (this != &other) {
        Clear();
        size_ = other.size_;
        std::memcpy(bytes_.data(), other.bytes_.data(), size_);
    }
    return *this;
}

Password::Password(Password&& other) noexcept
    : Password(static_cast<const Password&>(other))
{
    other.Clear();
}

Password& Password::operator=(Password&& other) noexcept
{
    if (this != &other) {
        *this = static_cast<const Password&>(other);
        other.Clear();
    }
    return *this;
}

void Password::Clear() noexcept
{
    SecureWipe(bytes_.data(), bytes_.size());
    size_ = 0;
}

Password Password::FromCp1252(std::string_view bytes)
{
    Password pw;
    pw.size_ = std::min(bytes.size(), kMaxBytes);
    std::memcpy(pw.bytes_.data(), bytes.data(), pw.size_);
    return pw;
}

Password Password::FromUtf8(std::string_view utf8, PasswordError& error)
{
    error = PasswordError::None;
    if (text::trimBlanksAndControls(utf8).size() != utf8.size()) {
        error = PasswordError::Illegal;
        return {};
    }
    if (utf8.empty()) {
        error = PasswordError::Empty;
        return {};
    }
    auto bytes = text::toCp1252Strict(utf8);
    if (!bytes) {
        error = PasswordError::Illegal;
        return {};
    }
    Password pw = FromCp1252(*bytes);
    SecureWipe(bytes->data(), bytes->size());
    return pw;
}

PasswordError Password::CheckKey() const
{
    if (empty()) return PasswordError::Empty;
    KeySchedule ks;
    return SetupKey(ks, data(), size()) ? PasswordError::None : PasswordError::Weak;
}

bool operator==(const Password& a, const Password& b) noexcept
{
    return a.size_ == b.size_ && std::memcmp(a.bytes_.data(), b.bytes_.data(), a.size_) == 0;
}

} // namespace telvarin::crypto
