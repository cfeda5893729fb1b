/*
 * Converts between Unicode strings and Windows-1250 bytes, and loads and saves string lists in
 * that form. The HighHalf table drives both directions: decoding indexes it with the byte minus
 * 0x80, and encoding looks characters up in a map made by reversing it. Values below 0x80 pass
 * through unchanged. Loading reads and decodes the whole file before it touches the list; saving
 * encodes line by line and hands over the finished bytes in one piece.
 */
#include "platform/rtl/CodePage.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {

// Bytes 0x80 to 0xFF of Windows-1250; U+FFFD where the code page defines nothing.
constexpr std::array<char16_t, 128> HighHalf = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The reverse of HighHalf, built on the first call and shared by later ones; the language makes
// that build happen once even when threads race for it.
const QHash<char16_t, char> &Encoder()
{
    static const QHash<char16_t, char> encoder = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 128; ++i) {
            // Undefined bytes must stay out, or U+FFFD itself would count as a character the code
            // page holds.
            if (HighHalf[i] != 0xFFFD)
                map.insert(HighHalf[i], static_cast<char>(0x80 + i));
        }
        // The comma-below letters, written with the cedilla letters the code page holds.
        map.insert(u'\u0218', map.value(u'\u015E'));
        map.insert(u'\u0219', map.value(u'\u015F'));
        map.insert(u'\u021A', map.value(u'\u0162'));
        map.insert(u'\u021B', map.value(u'\u0163'));
        return map;
    }();
    return encoder;
}

} // namespace

// Only a UTF-8 or UTF-16 mark selects another decoder. With no mark, or a UTF-32 one, markSize
// stays 0 and all the bytes, mark included, are read through the table.
QString DecodeLegacyText(const QByteArray &bytes)
{
    qsizetype markSize = 0;
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        switch (*encoding) {
        case QStringConverter::Utf8:
            markSize = 3;
            break;
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE:
            markSize = 2;
            break;
        default:
            break;
        }
        if (markSize > 0) {
            const QByteArrayView body = QByteArrayView(bytes).sliced(markSize);
            QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
            QString text = decoder.decode(body);
            // The decoder drops half a UTF-16 unit at the end: it is a broken character too.
            if (markSize == 2 && body.size() % 2 != 0)
                text += QChar::ReplacementCharacter;
            return text;
        }
    }
    QString text;
    DecodeCodePageBytes(bytes, text);
    return text;
}

bool DecodeCodePageBytes(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size());
    QChar *out = text.data();
    bool defined = true;
    for (const char byte : bytes) {
        // Plain char may be signed: 0x80 would then compare as -128, pass for ASCII and miss the
        // table. As unsigned it gives index 0, U+20AC.
        const auto b = static_cast<unsigned char>(byte);
        *out = b < 0x80 ? QChar(b) : QChar(HighHalf[b - 0x80]);
        defined = defined && *out != QChar::ReplacementCharacter;
        ++out;
    }
    return defined;
}

bool LegacyCanHold(const QString &text)
{
    const QHash<char16_t, char> &encoder = Encoder();
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && !encoder.contains(c.unicode()))
            return false;
    return true;
}

// Works unit by unit: "a€ș" becomes 0x61, 0x80 and 0xBA, the last by way of U+015F.
QByteArray EncodeLegacyText(const QString &text)
{
    const QHash<char16_t, char> &encoder = Encoder();
    // At most one byte per unit, written in place: appending byte by byte cost more than the
    // encoding of a large source itself.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        *out++ = encoder.value(c, '?');
        // A character beyond the basic plane is two UTF-16 units but one missing character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    // A surrogate pair takes two units but writes one byte, so the buffer may end in bytes never
    // set: "a" plus one such pair fills 2 of 3.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

void LoadLegacyTextFile(TStrings *lines, const QString &fileName)
{
    QFile file;
    OpenRegularFile(file, fileName);
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: it returns what it got, perhaps nothing. Checking
    // before SetText keeps a partial read out of lines.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(
            QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
    lines->SetText(DecodeLegacyText(bytes));
}

// An empty list gives no bytes, while a list of one empty line gives a single CR LF.
QByteArray LegacyTextBytes(const TStrings *lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines->Count(); ++i)
        bytes += EncodeLegacyText(lines->Strings(i)) + "\r\n";
    return bytes;
}

void SaveLegacyTextFile(const TStrings *lines, const QString &fileName)
{
    AtomicWriteFile(fileName, LegacyTextBytes(lines));
}
