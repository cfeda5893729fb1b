/*
 * Checks text conversion between Unicode and the Windows-1250 code page, first on bytes in memory
 * and then through files of lines. Reading honours a byte order mark and otherwise takes the code
 * page; writing uses the code page and puts a substitute for what it lacks. Bytes therefore
 * survive a round trip, but text need not.
 */
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The bytes Windows-1250 leaves undefined.
bool Undefined(int byte)
{
    return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray BytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CodePage, EveryMappableCharacterRoundTrips)
{
    // Byte 0 and the five undefined bytes stay out, which leaves 250 bytes. Equal sizes then prove
    // that each byte became exactly one character.
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte) {
        if (!Undefined(byte))
            all += static_cast<char>(byte);
    }
    const QString text = DecodeLegacyText(all);
    ASSERT_EQ(text.size(), all.size());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(EncodeLegacyText(text), all);
    // A few places of the table, checked by hand.
    EXPECT_EQ(DecodeLegacyText("\x80\x8A\xAA\xBA\xDE\xFE\xE3\xC3\xA0"),
              QStringLiteral(u"€ŠŞşŢţăĂ\u00A0"));
}

// Letters with a comma below share their byte with the cedilla forms: "ș" is written as BA and
// would be read back as "ş". The emoji takes two UTF-16 units yet must give one "?", so surrogate
// pairs have to be taken together.
TEST(CodePage, WritingReplacesWhatThePageLacks)
{
    struct Case
    {
        const char16_t *text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"ș ț Ș Ț", "\xBA \xFE \xAA \xDE"}, // comma below: the cedilla letters
        {u"ş ţ Ş Ţ", "\xBA \xFE \xAA \xDE"},
        {u"ăâî ĂÂÎ", "\xE3\xE2\xEE \xC3\xC2\xCE"},
        {u"日本 ø", "?? ?"},      // missing characters, one "?" each
        {u"a\U0001F600b", "a?b"}, // outside the basic plane: one character
        {u"\uFFFD", "?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeLegacyText(QString::fromUtf16(c.text)), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(CodePage, ReadingTakesAByteOrderMarkAsTheEncoding)
{
    struct Case
    {
        QByteArray bytes;
        const char16_t *text;
    };
    // The mark picks the encoding and is dropped from the text. The bytes 19 02 after FF FE and 02
    // 19 after FE FF are both U+0219, in opposite byte order.
    const Case cases[] = {
        {"\xEF\xBB\xBFs\xC8\x99", u"sș"},
        {QByteArray("\xFF\xFE\x19\x02", 4), u"ș"},
        {QByteArray("\xFE\xFF\x02\x19", 4), u"ș"},
        {"\xBA\x81", u"ş\uFFFD"},                   // no mark: the code page; undefined byte
        {"\xEF\xBB\xBF\xC8", u"\uFFFD"},            // a broken sequence after the mark
        {QByteArray("\xFF\xFE\x41", 3), u"\uFFFD"}, // half a UTF-16 unit
        {"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeLegacyText(c.bytes), QString::fromUtf16(c.text)) << c.bytes.toHex().data();
}

TEST(CodePage, FilesSplitAtEveryLineEndAndWriteCrLf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    struct Case
    {
        QByteArray bytes;
        QStringList lines;
    };
    // A line end closes a line rather than opening the next, so "a\r\n" is one line and not two.
    // CR followed by LF counts once, but "\r\r" counts twice, which gives the empty line after
    // "b".
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb\r\r", {"a", "", "b", ""}},
        {"\r\n", {""}},
        {"", {}},
        {"\xEF\xBB\xBF"
         "x\ry",
         {"x", "y"}},
    };
    // One list serves all the cases, so a load that appended instead of replacing would fail from
    // the second case on.
    TStringList lines;
    for (const Case &c : cases) {
        AtomicWriteFile(file, c.bytes);
        LoadLegacyTextFile(&lines, file);
        QStringList got;
        for (int i = 0; i < lines.Count(); ++i)
            got << lines[i];
        EXPECT_EQ(got, c.lines) << c.bytes.toHex().data();
    }

    lines.Clear();
    // The comma-below letter goes out as the cedilla's byte AA, the empty string as a bare CRLF,
    // and the last line gets its CRLF too.
    lines.Add(QStringLiteral(u"Ștefan"));
    lines.Add(QString());
    lines.Add(QStringLiteral("end"));
    SaveLegacyTextFile(&lines, file);
    EXPECT_EQ(BytesOf(file), QByteArray("\xAA"
                                        "tefan\r\n\r\nend\r\n"));

    EXPECT_THROW(LoadLegacyTextFile(&lines, dir.filePath(QStringLiteral("none.txt"))), EFileError);
    EXPECT_EQ(lines.Count(), 3) << "a failed load leaves the lines";
}
