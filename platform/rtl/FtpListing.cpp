/*
 * Turns the detailed listing text of an FTP server into TFtpListItem entries, one line at a time.
 * ParseListingLine trims the line end and tries ParseUnix, then ParseDos. The Unix side cuts the
 * line into tokens and recognises the fields by small shape tests, while the DOS side matches one
 * regular expression. The tokens are views into the line, so its text must outlive them.
 */
#include "platform/rtl/FtpListing.h"

#include <QRegularExpression>
#include <QStringList>

namespace FtpListing {

namespace {

const QStringList kMonths{
    QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
    QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
    QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec"),
};

bool IsNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (!ch.isDigit())
            return false;
    }
    return true;
}

bool IsMonth(QStringView text)
{
    return kMonths.contains(text.toString(), Qt::CaseInsensitive);
}

bool IsDay(QStringView text)
{
    // The two-character limit keeps toInt in range, and anything that is not a number becomes 0,
    // which the range check rejects.
    const int day = IsNumber(text) && text.size() <= 2 ? text.toInt() : 0;
    return day >= 1 && day <= 31;
}

// "10:30" or a year ("2023").
bool IsTimeOrYear(QStringView text)
{
    static const QRegularExpression timeOrYear(QStringLiteral("^(\\d{1,2}:\\d{2}|\\d{4})$"));
    return timeOrYear.match(text).hasMatch();
}

// "drwxr-xr-x", possibly followed by an access-list mark ("+", "@", ".").
bool IsUnixMode(QStringView text)
{
    static const QRegularExpression mode(QStringLiteral("^[-dlbcps][-rwxsStTl]{9}[+@.]?$"));
    return mode.match(text).hasMatch();
}

struct TToken
{
    QStringView Text;
    qsizetype End = 0; // position after the token in the line
};

QList<TToken> SplitTokens(QStringView line)
{
    QList<TToken> tokens;
    qsizetype pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && !line[pos].isSpace())
            ++pos;
        if (pos > start)
            tokens.append({line.mid(start, pos - start), pos});
    }
    return tokens;
}

// Reads the name from the line and not from the tokens, which would lose the exact blanks inside
// it: "a  b" keeps both.
QString NameAfter(QStringView line, qsizetype pos)
{
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    return line.mid(pos).toString();
}

bool ParseUnix(QStringView line, TFtpListItem &item)
{
    const QList<TToken> tokens = SplitTokens(line);
    if (tokens.size() < 6 || !IsUnixMode(tokens[0].Text))
        return false;
    // The size comes right before the date; owner and group may be missing or hold blanks, so
    // the date is found from its own shape rather than by counting fields.
    for (qsizetype i = 2; i + 3 < tokens.size(); ++i) {
        // Starting at i = 2 keeps the mode out of the size test, and the bound i + 3 leaves a
        // token for the name. In "-rw-r--r-- 1 owner group 512 Jan 15 10:30 a.txt" the date is
        // found at i = 5, with the size 512 before it.
        if (!IsNumber(tokens[i - 1].Text) || !IsMonth(tokens[i].Text) ||
            !IsDay(tokens[i + 1].Text) || !IsTimeOrYear(tokens[i + 2].Text))
            continue;
        QString name = NameAfter(line, tokens[i + 2].End);
        const QChar kind = tokens[0].Text[0];
        // Devices, pipes and sockets (b, c, p, s) are reported as ditFile too.
        item.ItemType = kind == QLatin1Char('d')   ? ditDirectory
                        : kind == QLatin1Char('l') ? ditSymbolicLink
                                                   : ditFile;
        if (item.ItemType == ditSymbolicLink) {
            const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        if (name.isEmpty())
            return false;
        item.FileName = name;
        bool ok = false;
        const qint64 size = tokens[i - 1].Text.toLongLong(&ok);
        // A digit string too large for qint64 leaves ok false, and the entry is kept with Size -1.
        item.Size = ok ? size : -1;
        return true;
    }
    return false;
}

bool ParseDos(QStringView line, TFtpListItem &item)
{
    static const QRegularExpression dos(
        QStringLiteral("^(\\d{2}-\\d{2}-(?:\\d{2}|\\d{4}))\\s+(\\d{1,2}:\\d{2}(?:\\s*[AaPp][Mm])?)"
                       "\\s+(<DIR>|\\d+)\\s+(\\S.*)$"));
    const QRegularExpressionMatch match = dos.match(line);
    if (!match.hasMatch())
        return false;
    const bool directory = match.capturedView(3) == QLatin1String("<DIR>");
    item.ItemType = directory ? ditDirectory : ditFile;
    bool ok = false;
    const qint64 size = directory ? -1 : match.capturedView(3).toLongLong(&ok);
    // ok stays false for a directory, so its size becomes -1 through the same test as a number
    // that does not fit.
    item.Size = ok ? size : -1;
    item.FileName = match.captured(4);
    return true;
}

} // namespace

bool ParseListingLine(const QString &line, TFtpListItem &item)
{
    QStringView text(line);
    while (!text.isEmpty() &&
           (text.back() == QLatin1Char('\r') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    item = {};
    if (ParseUnix(text, item) || ParseDos(text, item))
        return true;
    // ParseUnix sets ItemType before its last check, so the defaults are restored before reporting
    // failure.
    item = {};
    return false;
}

QList<TFtpListItem> ParseListing(const QString &listing)
{
    QList<TFtpListItem> items;
    // Splitting at '\n' leaves the '\r' of a CRLF line end in place; ParseListingLine removes it.
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        TFtpListItem item;
        if (ParseListingLine(line, item))
            items.append(item);
    }
    return items;
}

} // namespace FtpListing
