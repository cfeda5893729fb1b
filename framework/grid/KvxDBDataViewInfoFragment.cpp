#include "framework/grid/KvxDBDataViewInfoFragment.h"

namespace KvxDBDataViewInfo {

namespace {

// A character that goes on a name: "$" in both dialects, "#" in Oracle's only (an operator in
// PostgreSQL).
bool IdentifierChar(QChar c, bool postgreSQL)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || (!postgreSQL && c == u'#');
}

// The end of a quoted text that opens at `at` with `quote`: the index after its closing quote,
// or -1 when it does not close. A doubled quote is one quote of the text; with backslashes,
// a backslash takes the character after it.
qsizetype QuotedEnd(const QString &s, qsizetype at, QChar quote, bool backslashes)
{
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        if (backslashes && s[i] == u'\\') {
            ++i;
            continue;
        }
        if (s[i] != quote)
            continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// PostgreSQL's "$tag$" at `at`, its tag letters, digits and "_" not starting with a digit;
// its length, or 0 when there is none.
qsizetype DollarTag(const QString &s, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < s.size() && (s[i].isLetter() || s[i] == u'_'))
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_'))
            ++i;
    return i < s.size() && s[i] == u'$' ? i + 1 - at : 0;
}

// The closing character of Oracle's q'c...c' quote.
QChar QClose(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

} // namespace

QString FragmentFault(const QString &s, bool postgreSQL, bool endsLine)
{
    const QString quotes = QStringLiteral("ghilimele neinchise");
    const QString comment = QStringLiteral("comentariu neinchis");
    int depth = 0;
    // Where the identifier the scan is in began, or -1: a "$", an "E" or a "q" inside a name
    // is part of it, but after a number (or anything else) it may start a quote.
    qsizetype name = -1;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        const bool wordStart = name < 0;
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"') {
            const bool escapes =
                postgreSQL && c == u'\'' && name == i - 1 && (s[i - 1] == u'E' || s[i - 1] == u'e');
            end = QuotedEnd(s, i, c, escapes);
            if (end < 0)
                return quotes;
        } else if (!postgreSQL && wordStart && (c == u'q' || c == u'Q' || c == u'n' || c == u'N')) {
            // q'c...c' (also nq'...'): the text between the two delimiters is taken as it is.
            qsizetype q = i;
            if ((c == u'n' || c == u'N') && (next == u'q' || next == u'Q'))
                ++q;
            if ((s[q] == u'q' || s[q] == u'Q') && q + 2 < s.size() && s[q + 1] == u'\'') {
                const QString close = QString(QClose(s[q + 2])) + u'\'';
                const qsizetype at = s.indexOf(close, q + 3);
                if (at < 0)
                    return quotes;
                end = at + 2;
            }
        } else if (postgreSQL && c == u'$' && wordStart) {
            if (const qsizetype tag = DollarTag(s, i)) {
                const qsizetype at = s.indexOf(s.mid(i, tag), i + tag);
                if (at < 0)
                    return quotes;
                end = at + tag;
            }
        } else if (c == u'-' && next == u'-') {
            qsizetype at = i + 2;
            while (at < s.size() && s[at] != u'\r' && s[at] != u'\n')
                ++at;
            if (at == s.size() && !endsLine)
                return comment;
            end = at;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0 ||
                QStringView(s).sliced(i + 2, close - i - 1).contains(QLatin1String("/*")))
                return comment;
            end = close + 2;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return QStringLiteral("o paranteza inchisa fara sa fi fost deschisa");
        } else if (c == u';') {
            return QStringLiteral("un separator de instructiuni (;)");
        }
        if (end != i + 1 || !IdentifierChar(c, postgreSQL))
            name = -1;
        else if (name < 0 && (c.isLetter() || c == u'_'))
            name = i;
        i = end;
    }
    return depth == 0 ? QString() : QStringLiteral("paranteze neinchise");
}

} // namespace KvxDBDataViewInfo
