/*
 * Plain string work for the message box, with no window and no state beyond constant marker
 * strings. No function alters its argument or calls another of the public ones, so the caller
 * decides which to apply and in what order. The blank test and the preparation share one trim and
 * so agree on what counts as blank.
 */
#include "framework/forms/KvxMessageText.h"

namespace KvxMessageText {

namespace {

constexpr int KeptAfterKey = 255;

// The run-time library's trim: blanks and control characters (up to the space) at both ends.
bool Trimmable(QChar ch)
{
    return ch.unicode() <= u' ';
}

QString TrimText(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && Trimmable(text[first]))
        ++first;
    while (last > first && Trimmable(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

bool IsBlankMessage(const QString &text)
{
    return TrimText(text).isEmpty();
}

QString CutErrorDetails(const QString &text, bool postgres)
{
    if (postgres)
        return text.contains(QLatin1String("[PG][libpq] ERROR:")) ? QStringLiteral("PG Error")
                                                                  : text;
    QString cut = text;
    static const QString oracle = QStringLiteral("Oracle Error:");
    if (const qsizetype at = cut.indexOf(oracle); at >= 0)
        cut.truncate(at + oracle.size() - 1);
    // Searched in what the first cut left. A text that starts with "ORA-" comes back empty.
    if (const qsizetype at = cut.indexOf(QLatin1String("ORA-")); at >= 0)
        cut.truncate(at);
    return cut;
}

QString PrepareMessageText(const QString &text)
{
    QString prepared = TrimText(text);
    // An empty line between "a" and "b" (two CR LF pairs) goes through "a##b" and "a#b" to a
    // single CR. The fold is one pass, so "####" still leaves "##".
    prepared.replace(QLatin1String("\r\n"), QLatin1String("#"));
    prepared.replace(QLatin1String("##"), QLatin1String("#"));
    prepared.remove(QLatin1Char('`'));
    // A text that breaks its lines itself keeps its "#" as characters.
    if (!prepared.contains(QLatin1Char('\r')))
        prepared.replace(QLatin1Char('#'), QLatin1Char('\r'));
    qsizetype first = 0;
    while (first < prepared.size() && prepared[first] == QLatin1Char('\r'))
        ++first;
    qsizetype last = prepared.size();
    while (last > first && prepared[last - 1] == QLatin1Char('\r'))
        --last;
    return prepared.mid(first, last - first);
}

TMessageKey SplitMessageKey(const QString &text)
{
    static const QString open = QStringLiteral("<UNIC");
    static const QString close = QStringLiteral("UNIC>");
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {text, text};
    const qsizetype keyStart = start + open.size();
    // Searching from keyStart keeps the two marks from overlapping: in "<UNIC>" the closing mark
    // would otherwise match at 1, before keyStart, and give a negative length.
    const qsizetype end = text.indexOf(close, keyStart);
    if (end < 0)
        return {text, text};
    return {text.mid(keyStart, end - keyStart),
            text.left(start) + text.mid(end + close.size(), KeptAfterKey)};
}

} // namespace KvxMessageText
