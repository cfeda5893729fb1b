/*
 * Pins down the encoder's two forms, one broken into lines and one unbroken, and a decoder that
 * reads both back but refuses malformed text.
 */
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(Base64, Rfc4648Vectors)
{
    // The lengths run through every remainder of three: one byte left over ends in "==", two in
    // "=", none without padding.
    const std::pair<const char *, const char *> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto &[plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64Encode(plain), QString::fromLatin1(encoded));
        EXPECT_EQ(Base64EncodeOneLine(plain), QString::fromLatin1(encoded));
        EXPECT_EQ(Base64Decode(QString::fromLatin1(encoded)), QByteArray(plain));
    }
}

TEST(Base64, LinesOf76CharactersSeparatedByCrLf)
{
    // 200 bytes make 67 groups of three, the last one padded, and so 67 * 4 = 268 characters:
    // three full lines and one of 40.
    QByteArray blob;
    for (int i = 0; i < 200; ++i)
        blob += char(i * 7);
    const QString text = Base64Encode(blob);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // 268 characters
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_EQ(lines[3].size(), 268 - 3 * 76);
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_EQ(Base64EncodeOneLine(blob), lines.join(QString()));
    EXPECT_EQ(Base64Decode(text), blob);
    // Exactly one full line gets no break at all.
    EXPECT_FALSE(Base64Encode(blob.left(57)).contains(u'\r'));
    // LF-only breaks (a text that passed through another tool) decode too.
    EXPECT_EQ(Base64Decode(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
              blob);
}

TEST(Base64, MalformedTextRaises)
{
    // In turn: padding missing, a foreign character, a blank inside, too much padding, data after
    // the padding, and a letter outside ASCII. Line breaks are skipped in decoding, but a blank is
    // not.
    const char *bad[] = {"Zm9", "Zm9v!", "Zm 9v", "Z===", "Zg==Zg==", "Zm9vYmFyé"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64Decode(QString::fromUtf8(text)), EConvertError);
    }
}

} // namespace
