#include <gtest/gtest.h>

#include "platform/native_path.h"

namespace {

using namespace telvarin::platform;

struct NameCase {
    const char* name;
    QByteArray bytes;
    QString shown;
    bool escaped;
};

// Every byte string survives decode and encode, and reads sensibly.
TEST(NativePath, BytesRoundTripAndReadWell) {
    const NameCase cases[] = {
        {"plain ASCII", "/fotos/a.jpg", "/fotos/a.jpg", false},
        {"UTF-8", "/fotos/ñandú.jpg", QString::fromUtf8("/fotos/ñandú.jpg"), false},
        {"Windows-1252 byte", "/fotos/caf\xe9.jpg", QString::fromUtf8("/fotos/café.jpg"), true},
        {"two such names stay apart", "/fotos/caf\xc3\xa9.jpg", QString::fromUtf8("/fotos/café.jpg"), false},
        {"byte of the code page's high controls", "x\x80y", QString::fromUtf8("x€y"), true},
        {"truncated UTF-8 sequence", "a\xe2\x82", QString::fromUtf8("aâ‚"), true},
        {"overlong form is not UTF-8", "\xc0\xaf", QString::fromUtf8("À¯"), true},
        {"encoded surrogate is not UTF-8", "\xed\xb2\x80", QString::fromUtf8("í²€"), true},
        {"four-byte character", "\xf0\x9f\x93\xb7.jpg", QString::fromUtf8("📷.jpg"), false},
        {"escape after a four-byte character", "\xf0\x9f\x93\xb7\xff", QString::fromUtf8("📷ÿ"), true},
        {"every high byte", QByteArray("\xff\xfe\xa0\x81"), QString::fromUtf8("ÿþ\u00a0\u0081"), true},
    };
    for (const auto& c : cases) {
        const QString decoded = decodePath(c.bytes);
        EXPECT_EQ(encodePath(decoded), c.bytes) << c.name;
        EXPECT_EQ(displayText(decoded), c.shown) << c.name;
        EXPECT_EQ(hasEscapedBytes(decoded), c.escaped) << c.name;
    }
    EXPECT_NE(decodePath("/fotos/caf\xe9.jpg"), decodePath("/fotos/caf\xc3\xa9.jpg"));
}

TEST(NativePath, TypedLoneSurrogateBecomesQuestionMark) {
    const QString typed = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(encodePath(typed), QByteArray("a?b"));
}

} // namespace
