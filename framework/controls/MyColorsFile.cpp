#include "framework/controls/MyColorsFile.h"

#include <QSet>
#include <QString>

namespace {

constexpr int kCustomColors = 16;
// Sixteen lines of 13 characters and their line ends fit many times over; anything larger is
// not ours and is not read into memory as lines.
constexpr qsizetype kMaxFileSize = 4096;

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "Color" + a letter A-P + "=" + six hexadecimal digits; the letter, upper-cased, in `slot`.
bool ParseLine(const QString &line, QChar &slot)
{
    if (line.size() != 13 || !line.startsWith(QLatin1String("Color")) || line[6] != u'=')
        return false;
    slot = line[5].toUpper();
    if (slot < u'A' || slot > u'P')
        return false;
    for (qsizetype i = 7; i < line.size(); ++i) {
        if (!IsHexDigit(line[i]))
            return false;
    }
    return true;
}

} // namespace

bool ParseMyColors(const QByteArray &bytes, QStringList &lines)
{
    if (bytes.size() > kMaxFileSize)
        return false;
    QStringList result;
    QSet<QChar> seen;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromLatin1(raw);
        QChar slot;
        if (!ParseLine(line, slot) || seen.contains(slot))
            return false;
        seen.insert(slot);
        result.append(line);
    }
    if (result.size() > kCustomColors)
        return false;
    lines = result;
    return true;
}

QByteArray FormatMyColors(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes.append(line.toLatin1());
        bytes.append('\n');
    }
    return bytes;
}
