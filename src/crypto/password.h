#pragma once
// A password as the cipher uses it: its characters as Windows-1252 bytes.
// Every copy is wiped when it is destroyed or moved from; a password is never
// written to disk, logged or shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telvarin::crypto {

// Why a typed password is refused; the text is the message shown.
enum class PasswordError {
    None,
    Illegal, // "Password ilegal! Elija otro Password"
    Empty,   // "Debe ingresar el Password."
    Weak,    // "Password inseguro! Elija otro Password": its key fails the weak-key test
};

// The message in Spanish; the viewer shows it in the user's language
// (translation context "crypto").
const char* PasswordErrorText(PasswordError e) noexcept;

class Password {
public:
    // Longest key: the key length is an 8-bit count. Longer input keeps its
    // first kMaxBytes bytes, which gives the same key (only 72 bytes count).
    static constexpr std::size_t kMaxBytes = 255;

    Password() = default; // empty: no file can be encrypted with it
    ~Password();
    Password(const Password& other);
    Password& operator=(const Password& other);
    Password(Password&& other) noexcept;
    Password& operator=(Password&& other) noexcept;

    // Raw Windows-1252 bytes, taken as they are (stored keys, tests).
    static Password FromCp1252(std::string_view bytes);

    // A password typed by the user, in UTF-8. Refused (error set, empty result)
    // when a character has no Windows-1252 byte, when it has leading or
    // trailing blanks or control characters ("Password ilegal! Elija otro
    // Password"), or when it is empty ("Debe ingresar el Password.").
    static Password FromUtf8(std::string_view utf8, PasswordError& error);

    const uint8_t* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    void Clear() noexcept;

    // Whether the password makes a usable key: Empty, Weak or None. Costs one
    // key set-up.
    PasswordError CheckKey() const;

    friend bool operator==(const Password& a, const Password& b) noexcept;

private:
    std::array<uint8_t, kMaxBytes> bytes_{};
    std::size_t size_ = 0;
};

} // namespace telvarin::crypto
