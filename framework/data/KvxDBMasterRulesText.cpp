// The text side of the configured rules: user markers, field markers and bracket queries.
// Plain Qt text work only, so that the fuzz target compiles it on its own.

#include "framework/data/KvxDBMasterRules.h"

namespace KvxDBMasterRules {

QString FillUserMarkers(const QString &s, qint64 userId, int userGroup)
{
    QString result = s;
    result.replace(QStringLiteral("<USER_ID>"), QString::number(userId), Qt::CaseInsensitive);
    result.replace(QStringLiteral("<USER_GROUP>"), QString::number(userGroup), Qt::CaseInsensitive);
    return result;
}

namespace {

// Splits one delimited part into a marker; false for a part that names no table field.
bool SplitMarker(const QString &part, TFieldMarker &marker)
{
    const qsizetype dot = part.indexOf(u'.');
    if (dot <= 0)
        return false;
    marker.Table = part.left(dot);
    marker.Field = part.mid(dot + 1, 255);
    return !marker.Field.isEmpty();
}

} // namespace

// One walk over the text. "<>" and "<=" can never open a marker and a ">" or ">=" outside one
// can never close it, so the comparison operators are passed over wherever they stand, while
// "<TABLE.FIELD>=0" still closes its marker. A start delimiter inside an open part starts the
// part again: a lone "<" operator before a marker does not swallow it.
std::vector<TFieldMarker> ScanFieldMarkers(const QString &sql, QString &markStart,
                                           QString &markStop)
{
    const QString s = sql.toUpper();
    const bool doubled = s.contains(QStringLiteral("<<"));
    markStart = doubled ? QStringLiteral("<<") : QStringLiteral("<");
    markStop = doubled ? QStringLiteral(">>") : QStringLiteral(">");
    const qsizetype width = markStart.size();

    std::vector<TFieldMarker> markers;
    qsizetype open = -1; // where the open part's text starts
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.mid(i, width) == markStart) {
            const QChar next = i + width < s.size() ? s[i + width] : QChar();
            if (!doubled && (next == u'>' || next == u'=')) {
                i += 2; // "<>" or "<="
                continue;
            }
            open = i + width;
            i += width;
            continue;
        }
        if (open >= 0 && s.mid(i, width) == markStop) {
            TFieldMarker marker;
            if (SplitMarker(s.mid(open, i - open), marker))
                markers.push_back(marker);
            open = -1;
            i += width;
            continue;
        }
        ++i;
    }
    return markers;
}

QString SQLTextLiteral(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString FillFieldMarkers(const QString &s, const QHash<QString, QString> &values)
{
    if (values.isEmpty())
        return s;
    QString result;
    result.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != u'<') {
            result += s[i++];
            continue;
        }
        // A marker ends at the first ">" after its "<"; the double form adds one sign on
        // either side.
        const qsizetype close = s.indexOf(u'>', i + 1);
        if (close < 0)
            break;
        const bool inDouble =
            i + 1 < s.size() && s[i + 1] == u'<' && close + 1 < s.size() && s[close + 1] == u'>';
        if (inDouble) {
            const auto it = values.constFind(s.mid(i + 1, close - i).toUpper());
            if (it != values.constEnd()) {
                result += *it;
                i = close + 2;
                continue;
            }
        }
        // Only the last "<" before the ">" can open a marker (or the sign ahead of it, for the
        // double form): the text before that is copied as it is.
        const qsizetype start = s.lastIndexOf(u'<', close);
        const qsizetype from = start > i && s[start - 1] == u'<' ? start - 1 : start;
        if (from > i) {
            result += s.mid(i, from - i);
            i = from;
            continue;
        }
        const auto it = values.constFind(s.mid(i, close - i + 1).toUpper());
        if (it != values.constEnd()) {
            result += *it;
            i = close + 1;
            continue;
        }
        result += s[i++];
    }
    result += s.mid(i);
    return result;
}

QString FillBracketQueries(const QString &s, const TBracketQueryRunner &run)
{
    QString upper = s.toUpper();
    bool replaced = false;
    for (;;) {
        const qsizetype open = upper.indexOf(u'[');
        if (open < 0)
            break;
        const qsizetype close = upper.indexOf(u']', open + 1);
        if (close < 0)
            break;
        // Each pass takes one "[" out, so the loop ends.
        const qint64 value = run(upper.mid(open + 1, close - open - 1));
        upper = upper.left(open) + QString::number(value) + upper.mid(close + 1);
        replaced = true;
    }
    return replaced ? upper : s;
}

} // namespace KvxDBMasterRules
