#include "framework/data/KvxHolderText.h"

#include <QStringList>

#include <cmath>

namespace {

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Milliseconds of a time (days), rounded, never negative.
qint64 Milliseconds(TDateTime days)
{
    const double ms = std::round(days * SecsPerDay * 1000.0);
    return ms > 0 ? qint64(ms) : 0;
}

} // namespace

QString StripMarkupCodes(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype last = text.size() - 1;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (i == last) {
            result += ch;
            break;
        }
        const QChar next = text[i + 1];
        if (ch == u'$' && next >= u'1' && next <= u'5') {
            i += 2;
        } else if (ch == u'%' || ch == u'&' || ch == u'~') {
            ++i;
        } else if ((ch == u'@' || ch == u'^') && IsDigit(next)) {
            i += (i + 2 < text.size() && IsDigit(text[i + 2])) ? 3 : 2;
        } else {
            result += ch;
            ++i;
        }
    }
    return result;
}

QString HolderElapsedText(TDateTime elapsed)
{
    const qint64 ms = Milliseconds(elapsed);
    // Minutes past the hour, as the time form shows them.
    const qint64 minutes = (ms / 60000) % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString HolderClockText(TDateTime time)
{
    const qint64 ms = Milliseconds(time - std::floor(time));
    return QStringLiteral("%1 ").arg((ms / 3600000) % 24, 2, 10, QLatin1Char('0')) +
           HolderElapsedText(double(ms) / (SecsPerDay * 1000.0));
}

QString MacronRule(int count)
{
    return QString(count, QChar(0x00AF));
}

QString ConstantLine(const QString &line)
{
    return QLatin1Char('<') + line + QLatin1Char('>');
}

QString HolderMessageText(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    result.replace(QStringLiteral("\r"), QStringLiteral("\r\n"));
    return result;
}

QString HolderSaveFileName(const QString &dateText)
{
    QString name = dateText;
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('.'));
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QLatin1Char('M') + name + QStringLiteral(".txt");
}

QString ConstantNameAt(const QString &text, int caret)
{
    if (text.isEmpty())
        return QString();
    // 0-based index of the character the search starts from.
    qsizetype i = caret <= 0 ? 0 : caret - 1;
    if (i >= text.size())
        i = text.size() - 1;
    if (text[i] == u'\n' && i + 1 < text.size())
        ++i;
    while (i >= 0 && text[i] != u'<')
        --i;
    if (i < 0)
        return QString();
    const QString after = text.mid(i + 1, 255);
    const qsizetype close = after.indexOf(QLatin1Char('>'));
    return close < 0 ? QString() : after.left(close);
}

QStringList KeepMatchingLines(const QStringList &lines, const QStringList &keep)
{
    QStringList kept;
    for (const QString &line : lines) {
        for (const QString &part : keep) {
            if (!part.isEmpty() && line.contains(part, Qt::CaseInsensitive)) {
                kept << line;
                break;
            }
        }
    }
    return kept;
}
