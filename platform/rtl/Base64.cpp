/*
 * Converts bytes to Base64 text and back, with Qt doing the coding itself. Encoding either cuts
 * the result into lines or leaves it whole; decoding drops the line breaks first, so it reads both
 * forms.
 */
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exceptions.h"

namespace {

constexpr qsizetype LineLength = 76;

} // namespace

QString Base64Encode(const QByteArray &bytes)
{
    const QByteArray flat = bytes.toBase64();
    QByteArray lines;
    // Leaves two extra bytes per break: 100 bytes encode to 136 characters, so 138 are reserved
    // for lines of 76 and 60.
    lines.reserve(flat.size() + flat.size() / LineLength * 2);
    for (qsizetype at = 0; at < flat.size(); at += LineLength) {
        if (at > 0)
            lines += "\r\n";
        lines += flat.mid(at, LineLength);
    }
    return QString::fromLatin1(lines);
}

QString Base64EncodeOneLine(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray Base64Decode(const QString &text)
{
    QByteArray flat;
    flat.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n')
            continue;
        // Tested before the narrowing to char, which would otherwise turn U+0141 into a valid "A".
        if (c.unicode() > 127)
            throw EConvertError(QStringLiteral("Invalid character in Base64 text"));
        flat += char(c.unicode());
    }
    // Whole groups of four only, so that a truncated text is an error, not a shorter result.
    if (flat.size() % 4 != 0)
        throw EConvertError(QStringLiteral("Base64 text has a partial group"));
    const auto decoded =
        QByteArray::fromBase64Encoding(flat, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EConvertError(QStringLiteral("Invalid Base64 text"));
    return decoded.decoded;
}
